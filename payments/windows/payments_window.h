// "付款记账": the payment bookkeeping window, opened modally from the menu.
// Its tab box has four pages: "付款" (one voucher paying chosen tickets
// from one of the station's accounts to one payee), "记录" (the paged
// payment records, PaymentRecordsPage), "查询" (tickets with what is paid
// and what is due, through 表格/付款明细.grf) and "设置" (the accounts,
// AccountsPage).
//
// Amounts are whole cents, kept with the voucher's lines and shown as number
// text; the paid amount is spread over the lines whenever it changes.
#pragma once

#include <QDate>

#include <memory>
#include <string>
#include <vector>

#include "payments/allocation.h"
#include "payments/payment_tables.h"
#include "platform/report/display_viewer.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace payments {

class AccountsPage;
class PaymentRecordsPage;

class PaymentsWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 960;
  static constexpr int kHeight = 640;
  static constexpr int kPayPage = 0;
  static constexpr int kRecordsPage = 1;
  static constexpr int kQueryPage = 2;
  static constexpr int kSettingsPage = 3;
  // Columns of the voucher grid 高级表格.
  enum VoucherColumn { kNo = 0, kTicket = 1, kVariety = 2, kName = 3, kIdCard = 4, kPlate = 5, kCard = 6,
                       kAmount = 7, kPaid = 8, kBalance = 9 };

  explicit PaymentsWindow(shell::Station& station, QWidget* parent = nullptr);
  ~PaymentsWindow() override;

  // What the page now shown needs (its data read afresh).
  void switch_payment_tab();

  // ---- the page "付款" ----
  void new_voucher();
  // A chosen ticket appended to the voucher, owing its balance; nothing
  // when it is there already. The paid amount is not spread again.
  void add_ticket_to_voucher(const PayableTicket& ticket);
  bool voucher_has_ticket(const std::string& ticket_no) const;
  void recompute_slip_totals();
  // The first failing check's message, or "".
  std::string validate_voucher() const;
  void save_voucher();
  void take_payee_from_row();
  void remove_ticket_row();
  void choose_tickets();
  void show_account_list();

  // The voucher day (from the clock when the voucher was started).
  QDate voucher_day() const { return voucher_day_; }

  // ---- the other pages ----
  // Lists the payment records (page "记录") at the current page.
  void show_payment_page(const RecordFilter& filter);
  PaymentRecordsPage& records_page() { return *records_; }
  AccountsPage& accounts_page() { return *accounts_; }

  void query_filter();
  void query_all();
  void query_preview();

  ui::TabBox* 高级选择夹1;

  // Page "付款".
  ui::Label* 标签1;
  ui::Label* 标签单号;
  ui::Label* 标签日期;
  ui::Label* 标签4;
  ui::EditBox* 编辑框付款人;
  ui::Label* 标签5;
  ui::EditBox* 编辑框付款账号;
  ui::Button* 按钮选择账户;
  ui::ListBox* 列表框账户;
  ui::Label* 标签6;
  ui::EditBox* 编辑框收款人;
  ui::Label* 标签7;
  ui::EditBox* 编辑框收款账号;
  ui::Label* 标签8;
  ui::EditBox* 编辑框身份证号;
  ui::Label* 标签9;
  ui::EditBox* 编辑框备注;
  ui::Grid* 高级表格;
  ui::Button* 按钮增加单据;
  ui::Button* 按钮删除单据;
  ui::Button* 按钮收款人;
  ui::Label* 标签10;
  ui::Label* 标签应付金额;
  ui::Label* 标签11;
  ui::EditBox* 编辑框实付;
  ui::Label* 标签12;
  ui::Label* 标签余额;
  ui::Button* 按钮保存;
  ui::Button* 按钮关闭;

  // Page "查询".
  ui::ComboBox* 组合框字段;
  ui::ComboBox* 组合框关系;
  ui::EditBox* 编辑框查找值;
  ui::Button* 按钮查询;
  ui::Button* 按钮_全部;
  ui::Button* 按钮打印预览;
  report::DisplayViewer* 查询显示器付款记录;

 private:
  void build_pay_page(QWidget& page);
  void build_query_page(QWidget& page);
  // The paid amount as typed, spread over the lines and shown.
  void paid_amount_changed();
  void show_allocation(int row, const LineAllocation& share);
  std::vector<long long> line_amounts() const;
  long long payable_total() const;
  void account_chosen(int index);
  void hide_account_list();
  // 标签单号 from next_voucher_number, with its message when there is none.
  void refresh_voucher_number();
  void start_voucher_day();
  bool confirm_account_password();
  void prepare_query_report();

  QDate voucher_day_;
  // The voucher's lines in grid order (the grid shows them): what each
  // owes and, once the paid amount has been spread, its part and balance.
  std::vector<VoucherLine> lines_;
  std::vector<Account> listed_accounts_;  // the items of 列表框账户
  bool trimming_paid_ = false;
  std::unique_ptr<PaymentRecordsPage> records_;
  std::unique_ptr<AccountsPage> accounts_;
};

}  // namespace payments
