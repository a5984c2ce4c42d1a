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
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"
#include "tickets/windows/ticket_form.h"

namespace tickets {

namespace store {
struct TicketRow;
}

// The ticket's boxes and slots are the TicketForm's; the search row and the
// buttons of its own are declared here. It shows the recalculation in its
// boxes (formulas::ModifiedTicketDisplay).
class TicketModifyWindow : public shell::StationWindow,
                           public TicketForm,
                           private formulas::ModifiedTicketDisplay {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 660;
  static constexpr int kDesignHeight = 473;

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

  // The recalculation and its results (modify_*), which the save writes
  // into the ticket.
  formulas::TicketRecalculation recalculation;

  // ---- controls ---------------------------------------------------------------
  ui::Label* 标签1;
  ui::EditBox* 编辑框1;
  ui::Button* 按钮_搜索;
  ui::Label* 标签_jzz;
  ui::Button* 按钮_计算;
  ui::Button* 按钮_删除;

 private:
  // The ticket's boxes and captions cleared and locked, as before a search.
  void clear_ticket_form();
  void fill_ticket(const store::TicketRow& ticket);
  void fill_parameters(const std::string& number);
  void set_editable(ui::EditBox* box, bool editable);
  // The price box by the loaded variety's scheme: editable for a typed price.
  void load_pricing(const std::string& variety_name);

  // What the recalculation shows as it goes.
  void set_net_text(const std::string& text) override;
  void set_price_text(const std::string& text) override;
  void set_price_editable(bool editable) override;
  void set_amount_text(const std::string& text) override;
  void set_summary_line(const std::string& text) override;

  bool tare_done_ = false;
};

}  // namespace tickets
