// "出库单修改删除": corrects or deletes an outbound ticket after it was
// weighed. Opened modally from the menu.
//
// A ticket number loads the ticket; the clerk corrects its boxes (its
// weights too), can take the carrier from the vehicle list and the plan
// fields from a plan, and saves: the ticket as it stood goes into 已改出库单
// first, and a complete ticket moves its net between the plan totals and
// prints again. The window remembers the row it loaded; a save acts on that
// row only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "outbound/store.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace outbound {

class OutboundTicketModifyWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 438;

  explicit OutboundTicketModifyWindow(shell::Station& station, QWidget* parent = nullptr);

  void load_ticket();
  // 放弃修改: the ticket loaded again.
  void discard_changes();
  // 取车辆信息, 取计划信息.
  void fill_carrier();
  void fill_plan_fields();
  void save();
  void delete_ticket();

  // ---- window state -------------------------------------------------------------------

  int outbound_modify_stage = 0;             // 检斤状态 of the loaded ticket
  long long outbound_modify_old_quantity = 0;  // its 净重 in whole kilograms
  bool outbound_modify_loading = false;

  // The row loaded: its id, state, whole-kilogram net and plan number, and
  // the number 编辑框1 held; none before a load and after one that found no
  // ticket of state 1 or 2.
  struct Loaded {
    store::LoadedTicket row;
    std::string number;
  };
  const std::optional<Loaded>& loaded() const { return loaded_; }

  // The form: the seventeen boxes and 标签时间.
  std::vector<ui::EditBox*> form_boxes() const;

  ui::EditBox* 编辑框1;
  ui::Button* 超级按钮3;
  ui::Label* 标签时间;
  ui::EditBox* 编辑框车号;
  ui::Button* 超级按钮4;
  ui::EditBox* 编辑框运输单位;
  ui::EditBox* 编辑框司机;
  ui::EditBox* 编辑框电话;
  ui::EditBox* 编辑框毛重;
  ui::EditBox* 编辑框皮重;
  ui::EditBox* 编辑框数量;
  ui::EditBox* 编辑框计划号;
  ui::Button* 超级按钮5;
  ui::EditBox* 编辑框合同号;
  ui::EditBox* 编辑框发货单位;
  ui::EditBox* 编辑框收货单位;
  ui::EditBox* 编辑框发货地点;
  ui::EditBox* 编辑框收货地点;
  ui::EditBox* 编辑框品名;
  ui::EditBox* 编辑框货位;
  ui::EditBox* 编辑框单价;
  ui::EditBox* 编辑框金额;
  ui::Button* 超级按钮1;
  ui::Button* 超级按钮2;
  ui::Button* 超级按钮6;

 private:
  void clear_form();
  void put_ticket(const OutboundTicket& ticket);
  void compute_net();
  void compute_amount();
  bool validate();
  store::TicketForm form() const;
  // The row a deletion takes: the loaded one when 编辑框1 names it, else the
  // first of the number as typed; nullopt when the read failed.
  std::optional<std::optional<long long>> row_to_delete(const std::string& number);

  std::optional<Loaded> loaded_;
};

}  // namespace outbound
