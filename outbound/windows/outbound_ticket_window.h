// "出库检斤": the outbound weighing. Each vehicle is weighed twice: empty on
// arrival (the tare: a new ticket in state 1, the vehicle is in the yard)
// and loaded before it leaves (the gross: the ticket is completed, its net
// counted for its plan, and it is printed). Opened non-modally from the menu,
// one at a time.
//
// The clerk works from the keyboard: a plate and Enter load the plate (its
// pending ticket, or a new one) and take its weight at once; a pop-up list
// under the plate, plan and variety boxes offers plates of the yard or of
// the vehicle list, plan numbers and varieties; the hint line at the foot
// explains the box with the focus. The twelve text boxes share one set of
// handlers that tell the boxes apart by their tags.
#pragma once

#include <QTimer>

#include <array>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"
#include "tickets/windows/weighing.h"

class QCloseEvent;

namespace outbound {

// Where the older build's weighing window differs (station_older sets
// these); the defaults are this build's.
struct OutboundTicketWindowVariant {
  // 按钮打开计划 and 按钮打开品名 are ticket fields, hidden while no plate is
  // loaded; false: they stay visible all the time.
  bool list_buttons_are_ticket_fields = true;
  // Opening a list makes its box the one the list serves; false: the list
  // serves the box that last had the focus.
  bool lists_serve_their_box = true;
};

class OutboundTicketWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 468;
  static constexpr int kListWidth = 150;
  static constexpr int kListHeight = 100;
  // Windows colour values of the manual-mode warning's two backgrounds.
  static constexpr long long kWarningRed = 255;
  static constexpr long long kWarningYellow = 65535;

  // The weighing stage of the loaded plate.
  enum Stage { kIdle = 0, kTare = 1, kGross = 2 };

  OutboundTicketWindow(shell::Station& station, tickets::TakeWeight take_weight, QWidget* parent = nullptr);
  ~OutboundTicketWindow() override;

  // ---- what the clerk does ----------------------------------------------------------

  // The plate of 编辑框车号: its pending ticket (stage 2) or a new one (stage
  // 1); the weight is taken at once.
  void load_plate();
  // A weight through the weighing seam, into 皮重 (stage 1) or 毛重 (stage 2).
  // False when none was taken.
  bool take_weight();
  // The plan of that number fills the plan fields (nothing when there is
  // none in the plan cache).
  void fill_from_plan(const std::string& plan_number);
  void open_yard_list();
  void open_plan_list();
  void open_variety_list();
  // The list's selected item goes into the box the list serves.
  void take_list_item();
  void save();
  // Back to idle: no plate loaded.
  void clear_form();
  void toggle_manual_mode();
  // 时钟1's tick.
  void clock_tick();

  // ---- window state ----------------------------------------------------------------

  bool outbound_manual_mode = false;
  int outbound_weighing_stage = kIdle;
  ui::EditBox* outbound_input_target = nullptr;  // the box the list serves
  bool outbound_list_writing = false;
  // The kind the list was opened for: "车号", "计划号" or "品名".
  std::string list_kind;
  // id of the pending ticket loaded in stage 2.
  long long loaded_ticket_id = 0;

  // The fifteen boxes shown and hidden with the plate (with the two list
  // buttons unless the build keeps them visible), in table order.
  std::vector<ui::EditBox*> ticket_boxes() const;
  // The twelve boxes of the shared handlers.
  std::vector<ui::EditBox*> shared_boxes() const;

  // ---- controls ----------------------------------------------------------------------

  ui::Label* 标签出库单号;
  ui::Label* 标签时间;
  ui::EditBox* 编辑框车号;
  ui::EditBox* 编辑框运输单位;
  ui::EditBox* 编辑框司机;
  ui::EditBox* 编辑框电话;
  ui::EditBox* 编辑框毛重;
  ui::EditBox* 编辑框皮重;
  ui::EditBox* 编辑框数量;
  ui::EditBox* 编辑框计划号;
  ui::EditBox* 编辑框发货单位;
  ui::EditBox* 编辑框发货地点;
  ui::EditBox* 编辑框收货单位;
  ui::EditBox* 编辑框收货地点;
  ui::EditBox* 编辑框品名;
  ui::EditBox* 编辑框货位;
  ui::EditBox* 编辑框单价;
  ui::EditBox* 编辑框金额;
  ui::Button* 按钮打开在库;
  ui::Button* 按钮打开计划;
  ui::Button* 按钮打开品名;
  ui::ListBox* 列表框;
  ui::Button* 超级按钮保存;
  ui::Button* 超级按钮清除;
  ui::Button* 按钮手工;
  ui::Label* 标签手工警告;
  ui::Label* 标签提示;
  QTimer* 时钟1;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void place_form();
  void wire_shared_boxes();
  void shared_got_focus(ui::EditBox& box);
  bool shared_key_down(ui::EditBox& box, QKeyEvent& event);
  void shared_typed(ui::EditBox& box);
  bool list_key_down(QKeyEvent& event);

  void show_ticket_fields(bool shown);
  void empty_ticket_boxes();
  void new_ticket();
  void go_idle();
  // The list under the box, emptied and filled, the kind it serves.
  void place_list_under(const ui::EditBox& box);
  void fill_list(const std::vector<std::string>& items);
  void show_list(const std::string& kind);
  void hide_list();
  // Opening a list makes the box its target (in this build).
  void serve(ui::EditBox& box);
  // The box the list serves is hidden with the ticket fields.
  bool list_serves_hidden_box() const;
  void filter_plates();
  void filter_plans();
  void compute_net();
  void compute_amount();
  bool validate();
  void save_tare();
  void save_gross();
  void show_time();

  tickets::TakeWeight take_weight_;
  OutboundTicketWindowVariant variant_;
  // The captions and units of the ticket fields, shown and hidden with them.
  std::array<ui::Label*, 20> field_captions_{};
};

}  // namespace outbound
