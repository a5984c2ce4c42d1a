// 入库检斤: the purchase weighing ticket, weighed in two passes.
//
// A new number starts the gross pass (variety, its parameters, seller,
// gross weight); the number of a pending ticket recalls it for the tare pass
// (tare, impurity, price and amount). Weights come through the weighing seam
// the opener hands in. Non-modal; one ticket at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formulas/ticket_computation.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"
#include "tickets/windows/seller_entry.h"
#include "tickets/windows/ticket_form.h"
#include "tickets/windows/ticket_pick_list.h"
#include "tickets/windows/weighing.h"

namespace tickets {

namespace store {
struct TicketRow;
}

// The ticket's boxes and slots are the TicketForm's; the controls of its own
// (heading, mode switch, buttons, list) are declared here.
class PurchaseTicketWindow : public shell::StationWindow, public TicketForm {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 677;
  static constexpr int kDesignHeight = 497;

  // `take_weight` takes the gross and the tare weight (the menu opener hands
  // station_weighing; tests a fake).
  PurchaseTicketWindow(shell::Station& station, TakeWeight take_weight, QWidget* parent = nullptr);
  ~PurchaseTicketWindow() override;

  // The five display colours on the boxes and their captions.
  void apply_ticket_colours();
  // Back to idle: every box but the number disabled and empty, the number
  // box editable and focused; the seller found for the last ticket is
  // forgotten.
  void reset_ticket_form();

  // The next ticket number, by the build's rule.
  std::string propose_ticket_number();
  // Double-click on the number box: the proposal, only while the box is
  // editable (idle); during a pass the saves address the ticket by it.
  void fill_proposed_ticket_number();
  // Scale <-> manual weighing (double-click on 外形框2).
  void toggle_weighing_mode();

  // The got-focus step of 编辑框_品名: the variety list, or the layout of the
  // variety just picked.
  void choose_variety();

  // 按钮_保存 (a click, or Enter on it): the gross or the tare save.
  void save_ticket();

  // The sellers of that name: none gives false; one fills the enabled seller
  // boxes and is remembered; several open the seller list to pick from. The
  // seller remembered before is forgotten first.
  bool find_seller_by_name(const std::string& name);
  // Space in the name box: the seller's identity card, read on the station's
  // card reader into the name, address and number boxes; a failure is told
  // in the hint line and changes nothing.
  void read_id_card();

  // ---- window state ------------------------------------------------------------
  bool ticket_manual_mode = false;   // weights typed by hand (else the scale)
  bool ticket_first_pass = false;    // gross pass (else tare pass)
  bool ticket_gross_manual = false;  // 手工标志 of the recalled ticket
  int pricing_scheme = 0;            // 定价方案 of the recalled ticket's variety
  double yard_deduction_rate = 0;    // 场地扣量 of the recalled ticket's variety
  long long current_seller_id = 0;   // 售粮人.id of the seller found; 0: none
  bool ticket_manual_flag = false;   // 手工标志 written by the tare save
  std::vector<std::string> card_text_pieces;  // the card text split at "="
  int ticket_item_picked = 0;        // 1: an item was just picked into a box
  // The box the pop-up list fills.
  ui::EditBox* ticket_list_target() const { return pick_list_->target(); }
  QWidget* caret_window = nullptr;            // the box with the wide caret

  // The price and amount computation of the tare pass and its results,
  // which the tare save writes into the ticket.
  formulas::TicketComputation computation;

  // ---- controls ---------------------------------------------------------------
  ui::Label* 标签4;
  ui::ShapeBox* 外形框2;
  ui::Label* 标签_检质证号;
  ui::Label* 标签_品名;
  ui::Label* 标签_姓名;
  ui::Label* 标签_身份证号;
  ui::Label* 标签_住址;
  ui::Label* 标签_电话;
  ui::Label* 标签_车型;
  ui::Label* 标签_车号;
  ui::Label* 标签_卡号;
  ui::Label* 标签_毛重;
  ui::Label* 标签_皮重;
  ui::Label* 标签_掺杂;
  ui::Label* 标签_净重;
  ui::Label* 标签_单价;
  ui::Label* 标签_金额;
  ui::Button* 按钮_清除;
  ui::Button* 按钮2;
  ui::Button* 按钮1;
  ui::Label* 标签1;
  ui::EditBox* 编辑框1;
  ui::ListBox* 列表框;

 private:
  // The captions of the 24 boxes (the boxes are ticket_boxes()).
  std::vector<ui::Label*> caption_labels() const;
  // The boxes a new ticket starts disabled (all but the number box).
  std::vector<ui::EditBox*> form_boxes() const;

  void enable_box(ui::EditBox* box);
  void disable_box(ui::EditBox* box);

  // Enter on the number: true when a pass was started (the Enter is
  // swallowed).
  bool ticket_number_entered();
  void start_gross_pass();
  void recall_ticket(const store::TicketRow& ticket);

  void lay_out_variety();
  void choose_vehicle_type();
  // An item chosen in the pop-up list for the box that opened it.
  void pick_list_item(ui::EditBox& target, int index);

  // Enter in the name box: the seller lookup.
  void seller_name_entered();
  // Enter in the card box: the card text cut at "=".
  void card_number_entered();

  void take_ticket_gross_weight();
  void take_ticket_tare_weight();
  void take_weight_into(ui::EditBox* box);

  void impurity_deduction();
  void check_impurity_deduction();

  // Runs `handler` when `box` reports a focus change, except while the form
  // is being reset (disabling the focused box moves the focus on).
  void on_got_focus(ui::EditBox* box, std::function<void()> handler);
  void on_lost_focus(ui::EditBox* box, std::function<void()> handler);

  void start_price_entry();
  void compute_ticket();
  void save_gross_ticket();
  bool save_tare_ticket();
  void clear_ticket();
  void open_colour_settings();

  std::unique_ptr<TicketPickList> pick_list_;
  std::unique_ptr<SellerEntry> sellers_;
  TakeWeight take_weight_;
  bool resetting_ = false;
};

}  // namespace tickets
