// 修改删除: a saved purchase ticket corrected or deleted.
//
// The clerk searches a ticket by its number; its seller, vehicle, weights,
// price and parameter values fill the form. The seller and vehicle boxes,
// the number and the parameter values may be corrected; for a ticket whose
// tare is done also the impurity and, under a typed price, the price. 重新计算
// recalculates the ticket with its variety's current formulas; 保存 writes it
// back in one transaction, keeping the old parameter rows under a history
// number, and prints a complete ticket again; 删除 removes it. Tickets closed
// for the day are not loaded, paid ones are neither saved nor deleted.
// Modal, opened from the menu.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "formulas/ticket_recalculation.h"
#include "formulas/variables.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace tickets {

namespace store {
struct TicketRow;
}

class TicketModifyWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 660;
  static constexpr int kDesignHeight = 473;
  static constexpr int kSlotCount = 9;

  explicit TicketModifyWindow(shell::Station& station, QWidget* parent = nullptr);
  ~TicketModifyWindow() override;

  // 按钮_搜索, or Enter in 编辑框1.
  void search_ticket();
  // 按钮_计算: the recalculation, shown in the form; true when it completed.
  bool recalculate_ticket();
  // 按钮_保存.
  void save_ticket();
  // 按钮_删除.
  void delete_ticket();

  // The number the last successful search loaded (标签_jzz); empty when
  // none is loaded.
  std::string loaded_number() const;
  // The loaded ticket's tare is done (按钮_计算 shown).
  bool tare_done() const { return tare_done_; }

  // The nine parameter slots (caption, box text), slot 1 first.
  formulas::ParameterSlots parameter_slots() const;

  // The recalculation and its results (modify_*), which the save writes
  // into the ticket.
  formulas::TicketRecalculation recalculation;

  std::array<ui::Label*, kSlotCount> parameter_labels{};
  std::array<ui::EditBox*, kSlotCount> parameter_edits{};

  // ---- controls ---------------------------------------------------------------
  ui::Label* 标签1;
  ui::EditBox* 编辑框1;
  ui::Button* 按钮_搜索;
  ui::Label* 标签_jzz;
  ui::ShapeBox* 外形框1;
  ui::Label* 标签_日期;
  ui::EditBox* 编辑框_检质证号;
  ui::EditBox* 编辑框_品名;
  ui::EditBox* 编辑框_姓名;
  ui::EditBox* 编辑框_身份证号;
  ui::EditBox* 编辑框_住址;
  ui::EditBox* 编辑框_电话;
  ui::EditBox* 编辑框_车种;
  ui::EditBox* 编辑框_车牌号;
  ui::EditBox* 编辑框_卡号;
  ui::Label* 标签_参数1;
  ui::EditBox* 编辑框_参数1;
  ui::Label* 标签_参数2;
  ui::EditBox* 编辑框_参数2;
  ui::Label* 标签_参数3;
  ui::EditBox* 编辑框_参数3;
  ui::Label* 标签_参数4;
  ui::EditBox* 编辑框_参数4;
  ui::Label* 标签_参数5;
  ui::EditBox* 编辑框_参数5;
  ui::Label* 标签_参数6;
  ui::EditBox* 编辑框_参数6;
  ui::Label* 标签_参数7;
  ui::EditBox* 编辑框_参数7;
  ui::Label* 标签_参数8;
  ui::EditBox* 编辑框_参数8;
  ui::Label* 标签_参数9;
  ui::EditBox* 编辑框_参数9;
  ui::EditBox* 编辑框_毛重;
  ui::EditBox* 编辑框_皮重;
  ui::EditBox* 编辑框_净重;
  ui::EditBox* 编辑框_掺杂;
  ui::EditBox* 编辑框_单价;
  ui::EditBox* 编辑框_金额;
  ui::Button* 按钮_计算;
  ui::Button* 按钮_保存;
  ui::Button* 按钮_删除;
  ui::Label* 标签_其它;

 private:
  // The boxes of the ticket, which a search or a delete clears.
  std::vector<ui::EditBox*> ticket_boxes() const;
  void clear_ticket_form();
  void fill_ticket(const store::TicketRow& ticket);
  void fill_parameters(const std::string& number);
  void set_editable(ui::EditBox* box, bool editable);
  // The price box by the loaded variety's scheme: editable for a typed price.
  void load_pricing(const std::string& variety_name);

  class Fields;
  std::unique_ptr<Fields> fields_;
  bool tare_done_ = false;
};

}  // namespace tickets
