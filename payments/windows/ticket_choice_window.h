// "选择单据": the tickets a voucher is to pay, chosen over PaymentsWindow.
// Lists the tickets that still have a balance (or whatever the search
// asks), with a tick column and the total of the ticked balances; 确定
// hands every ticked ticket, in grid order, to the voucher.
#pragma once

#include <vector>

#include "payments/payment_tables.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace payments {

class PaymentsWindow;

class TicketChoiceWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 740;
  static constexpr int kHeight = 520;
  enum Column { kTicket = 0, kVariety = 1, kName = 2, kIdCard = 3, kPlate = 4, kCard = 5, kBalance = 6, kTick = 7 };

  // Searches once, with the initial settings (balance above 0).
  TicketChoiceWindow(shell::Station& station, PaymentsWindow& payments);

  void find_tickets_to_pay();
  void cell_clicked(int row, int column);
  void tick_all();  // 按钮全选: all ticked, or (the next time) none
  void confirm();   // 按钮确定

  long long ticket_choice_total = 0;  // cents
  bool ticket_choice_all = false;

  ui::Label* 标签1;
  ui::ComboBox* 组合框字段;
  ui::ComboBox* 组合框关系;
  ui::EditBox* 编辑框查找值;
  ui::Button* 按钮查找单据;
  ui::Grid* 高级表格选择单据;
  ui::Label* 标签2;
  ui::Label* 标签合计;
  ui::Button* 按钮全选;
  ui::Button* 按钮确定;

 private:
  void show_total();

  PaymentsWindow& payments_;
  std::vector<PayableTicket> found_;  // the grid's rows, in order
};

}  // namespace payments
