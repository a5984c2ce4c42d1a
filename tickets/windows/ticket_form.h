// What the purchase ticket window and the ticket modification window have
// alike: the boxes of a ticket with its nine parameter slots, and the
// read-outs the computations and the saves take of them.
//
// Each window makes these controls from its own control table (its places,
// captions and tab order) and keeps its own behaviour, rules of input and
// messages; this only holds the controls and reads and fills them the same
// way in both. The slot arrays are filled by collect_parameter_slots once
// the window's table has made the controls.
#pragma once

#include <QDate>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "formulas/ticket_computation.h"
#include "formulas/variables.h"
#include "platform/ui/controls.h"
#include "tickets/ticket_store.h"

namespace tickets {

class TicketForm : public formulas::TicketBoxes {
 public:
  static constexpr int kSlotCount = 9;

  // ---- what the computations read (formulas::TicketBoxes) ----------------------
  std::string variety_name() const override { return 编辑框_品名->text_utf8(); }
  // The nine parameter slots (caption, box text), slot 1 first.
  formulas::ParameterSlots parameter_slots() const override;
  std::string gross_text() const override { return 编辑框_毛重->text_utf8(); }
  std::string tare_text() const override { return 编辑框_皮重->text_utf8(); }
  std::string impurity_text() const override { return 编辑框_掺杂->text_utf8(); }
  std::string net_text() const override { return 编辑框_净重->text_utf8(); }
  std::string price_text() const override { return 编辑框_单价->text_utf8(); }

  // ---- what the saves read, and a stored ticket shown ---------------------------
  // The number, the variety and the seller and vehicle texts as the boxes
  // hold them.
  store::TicketTexts ticket_texts() const;
  // A stored ticket's texts into their boxes, all but the number: each
  // window handles its number box on its own.
  void show_ticket_texts(const store::TicketTexts& texts);
  // 标签_日期: the day as year + "年" + month + "月" + day + "日"; empty for
  // no date.
  void show_ticket_date(const QDate& day);

  std::array<ui::Label*, kSlotCount> parameter_labels{};
  std::array<ui::EditBox*, kSlotCount> parameter_edits{};

  // ---- the controls both windows have ----------------------------------------------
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
  ui::Button* 按钮_保存;
  ui::Label* 标签_其它;

 protected:
  TicketForm() = default;
  ~TicketForm() override = default;

  // The slot arrays from the slot controls, slot 1 first.
  void collect_parameter_slots();
  // Places `window` over its parent (the main window): centred across it and
  // 80 pixels to the right, `top` pixels below its top.
  static void place_over_main_window(QWidget& window, int design_width, int top);
  // The first slot whose caption is empty; kSlotCount when all are taken.
  std::size_t first_free_slot() const;
  // Every box of the ticket: the number, the variety, the seller and vehicle
  // boxes, the slots, the weights, the price and the amount.
  std::vector<ui::EditBox*> ticket_boxes() const;
  // The slot captions emptied and every box of the ticket cleared.
  void clear_ticket_boxes();
};

}  // namespace tickets
