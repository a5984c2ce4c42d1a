/*
 * Takes a voucher from chosen tickets to the stored payment, and shows paid and due amounts
 * through a report. The lines in lines_ and the rows of the voucher grid share one index, so they
 * are added, removed and cleared together. Each change of the paid amount is spread over the
 * lines, and saving goes through the checks, the password, the number and the store before the
 * form is emptied. Showing a tab reads that page's data again. The query page works on a report
 * kept in the payment group, which must have its template before a query is applied.
 */
#include "payments/windows/payments_window.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <algorithm>

#include "payments/money.h"
#include "payments/windows/accounts_page.h"
#include "payments/windows/payment_group.h"
#include "payments/windows/payment_records_page.h"
#include "payments/windows/ticket_choice_window.h"
#include "platform/text/text.h"
#include "shell/windows/main_window.h"
#include "shell/windows/station.h"

namespace payments {

namespace {

constexpr long long kRed = 255;
constexpr long long kBlack = 0;
// A payer's and a payee's account number: at least this many bytes.
constexpr std::size_t kAccountBytes = 16;

// In the order of kPayPage to kSettingsPage: the constructor indexes the pages by those constants,
// and switch_payment_tab compares the current tab with them.
const char* const kPageCaptions[] = {"付款", "记录", "查询", "设置"};

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string text_of(const QLabel* label) { return label->text().toStdString(); }

// Right-aligns the cells from `from` to `to`, both included, of one row. The alignment belongs to
// the cells, so each added row needs its own call.
void set_amount_style(ui::Grid& grid, int row, int from, int to) {
  for (int c = from; c <= to; ++c) grid.set_cell_alignment(row, c, Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

// Both page objects must exist before switch_payment_tab runs, since it calls into them, and the
// voucher day must be set before a number is asked for.
PaymentsWindow::PaymentsWindow(shell::Station& station, QWidget* parent) : shell::StationWindow(station, parent) {
  setObjectName("PaymentsWindow");
  setWindowTitle("付款记账");
  set_design_size(kWidth, kHeight);

  place_controls({{高级选择夹1, "高级选择夹1", "", 8, 8, kWidth - 16, kHeight - 16}});
  QWidget* pages[4];
  for (int i = 0; i < 4; ++i) pages[i] = 高级选择夹1->add_page(QString::fromUtf8(kPageCaptions[i]));
  build_pay_page(*pages[kPayPage]);
  records_ = std::make_unique<PaymentRecordsPage>(*this, *pages[kRecordsPage]);
  build_query_page(*pages[kQueryPage]);
  accounts_ = std::make_unique<AccountsPage>(*this, *pages[kSettingsPage]);

  if (station.main_window) {
    // Half the difference of the widths plus 80: a main window 1280 wide and this one at 960 give
    // 160 + 80 = 240.
    const int left = (station.main_window->frameGeometry().width() - frameGeometry().width()) / 2 + 80;
    move(left, 100);
  }

  start_voucher_day();
  refresh_voucher_number();
  高级选择夹1->setCurrentIndex(kPayPage);
  // Called by hand because page_shown is not connected yet; this puts the first account into the
  // payer boxes.
  switch_payment_tab();
  // Connected last: setting up the pages runs nothing.
  connect(高级选择夹1, &ui::TabBox::page_shown, this, [this](int) { switch_payment_tab(); });
}

// Defined here, where PaymentRecordsPage and AccountsPage are complete types: the unique_ptr
// members need that to delete them, and the header has just forward declarations.
PaymentsWindow::~PaymentsWindow() {
  // The report lives on for the run; this window's viewer goes.
  查询显示器付款记录->attach(nullptr);
}

void PaymentsWindow::build_pay_page(QWidget& page) {
  place_controls(&page, {
      {标签1, "标签1", "单号：", 16, 14, 50, 24},
      {标签单号, "标签单号", "", 66, 14, 150, 24},
      {标签日期, "标签日期", "", 240, 14, 200, 24},
      {标签4, "标签4", "付款人：", 16, 48, 112, 24},
      {编辑框付款人, "编辑框付款人", "", 130, 48, 200, 26},
      {标签5, "标签5", "付款账号：", 350, 48, 80, 24},
      {编辑框付款账号, "编辑框付款账号", "", 430, 48, 220, 26},
      {按钮选择账户, "按钮选择账户", "选择账户", 660, 46, 90, 30},
      {列表框账户, "列表框账户", "", 430, 75, 320, 160},
      {标签6, "标签6", "收款人：", 16, 82, 112, 24},
      {编辑框收款人, "编辑框收款人", "", 130, 82, 200, 26},
      {标签7, "标签7", "收款账号：", 350, 82, 80, 24},
      {编辑框收款账号, "编辑框收款账号", "", 430, 82, 220, 26},
      {标签8, "标签8", "收款人身份证号：", 16, 116, 112, 24},
      {编辑框身份证号, "编辑框身份证号", "", 130, 116, 200, 26},
      {标签9, "标签9", "备注：", 350, 116, 80, 24},
      {编辑框备注, "编辑框备注", "", 430, 116, 320, 26},
      {高级表格, "高级表格", "", 12, 152, 916, 328},
      {按钮增加单据, "按钮增加单据", "增加单据", 12, 490, 90, 30},
      {按钮删除单据, "按钮删除单据", "删除单据", 110, 490, 90, 30},
      {按钮收款人, "按钮收款人", "收款账户", 208, 490, 90, 30},
      {标签10, "标签10", "应付金额：", 12, 536, 76, 24},
      {标签应付金额, "标签应付金额", "0", 88, 536, 110, 24},
      {标签11, "标签11", "实付金额：", 210, 536, 76, 24},
      {编辑框实付, "编辑框实付", "0", 286, 534, 130, 28},
      {标签12, "标签12", "余额：", 432, 536, 48, 24},
      {标签余额, "标签余额", "0", 480, 536, 110, 24},
      {按钮保存, "按钮保存", "保存", 740, 532, 88, 32},
      {按钮关闭, "按钮关闭", "关闭", 838, 532, 88, 32},
  });
  for (ui::Label* caption : {标签4, 标签6, 标签8}) caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (ui::EditBox* box : {编辑框付款人, 编辑框付款账号, 编辑框收款人, 编辑框收款账号, 编辑框身份证号, 编辑框备注, 编辑框实付})
    box->set_enter_to_tab(true);
  // The list covers the rows from 75 to 235, over the payee boxes and the top of the grid, so it
  // stays hidden until show_account_list raises it.
  列表框账户->hide();

  // Ten columns in the order of VoucherColumn (0 to 9); add_ticket_to_voucher fills its row in the
  // same order, so a moved column must move in all three places.
  高级表格->set_columns({{"序号", 45}, {"检质证号", 70}, {"品种", 72}, {"姓名", 70}, {"身份证号", 150},
                         {"车牌号", 90}, {"银行卡号", 150}, {"金额", 90}, {"实付金额", 85}, {"余额", 85}});

  // Digits and one ".", no sign; at most twelve digits before the point.
  编辑框实付->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]{0,12}(\\.[0-9]*)?$"), 编辑框实付));
  编辑框实付->set_text_colour(kRed);
  // textChanged also fires when the program sets a different text, so new_voucher comes through
  // here too. Connected after the box got its first "0".
  connect(编辑框实付, &QLineEdit::textChanged, this, [this] { paid_amount_changed(); });

  connect(按钮选择账户, &QPushButton::clicked, this, [this] { show_account_list(); });
  connect(列表框账户, &ui::ListBox::item_chosen, this, [this](int index) { account_chosen(index); });
  connect(列表框账户, &ui::ListBox::lost_focus, this, [this] { hide_account_list(); });
  // Escape closes the list and hands the focus back to the button that opened it; for other keys
  // the handler returns true.
  列表框账户->set_key_down_handler([this](QKeyEvent& event) {
    if (event.key() != Qt::Key_Escape) return true;
    hide_account_list();
    按钮选择账户->setFocus(Qt::OtherFocusReason);
    return false;
  });
  connect(按钮增加单据, &QPushButton::clicked, this, [this] { choose_tickets(); });
  connect(按钮删除单据, &QPushButton::clicked, this, [this] { remove_ticket_row(); });
  connect(按钮收款人, &QPushButton::clicked, this, [this] { take_payee_from_row(); });
  // The row in the signal is not used: take_payee_from_row reads the grid's selected row, as it
  // does for the button.
  connect(高级表格, &ui::Grid::row_double_clicked, this, [this](int) { take_payee_from_row(); });
  connect(按钮保存, &QPushButton::clicked, this, [this] { save_voucher(); });
  connect(按钮关闭, &QPushButton::clicked, this, [this] { close(); });
}

void PaymentsWindow::build_query_page(QWidget& page) {
  place_controls(&page, {
      {组合框字段, "组合框字段", "", 12, 12, 100, 28},
      {组合框关系, "组合框关系", "", 120, 12, 90, 28},
      {编辑框查找值, "编辑框查找值", "", 218, 12, 160, 28},
      {按钮查询, "按钮查询", "筛选", 388, 11, 80, 30},
      {按钮_全部, "按钮_全部", "全部记录", 476, 11, 90, 30},
      {按钮打印预览, "按钮打印预览", "打印预览", 574, 11, 90, 30},
      {查询显示器付款记录, "查询显示器付款记录", "", 12, 50, 916, 530},
  });
  // The item texts themselves go to ticket_payments_query, so they are query input as well as
  // captions. Index 0 is preset below so that both boxes start with a choice.
  for (const char* field : kTicketPaymentFields) 组合框字段->add_item(field);
  for (const char* relation : kRelations) 组合框关系->add_item(relation);
  组合框字段->setCurrentIndex(0);
  组合框关系->setCurrentIndex(0);
  编辑框查找值->set_enter_to_tab(true);
  connect(按钮查询, &QPushButton::clicked, this, [this] { query_filter(); });
  connect(按钮_全部, &QPushButton::clicked, this, [this] { query_all(); });
  connect(按钮打印预览, &QPushButton::clicked, this, [this] { query_preview(); });
}

// ---- opening and the pages -----------------------------------------------------------

void PaymentsWindow::start_voucher_day() {
  // Kept until the next new voucher: one begun before midnight and saved after it still carries
  // the earlier day, in its number as in its date.
  voucher_day_ = text::today();
  标签日期->setText(q(text::format_date_text(QDateTime(voucher_day_, QTime(0, 0)))));
}

void PaymentsWindow::refresh_voucher_number() {
  const VoucherNumber n = next_voucher_number(station().database, voucher_day_);
  if (n.status == VoucherNumber::Status::QueryFailed) message("查询付款失败！");
  if (n.status == VoucherNumber::Status::DayFull) message("今天的付款单已满999张", {}, ui::Icon::Critical);
  // Set whatever the status was; save_voucher takes an empty label as "no number yet" and asks
  // again.
  标签单号->setText(q(n.number));
}

void PaymentsWindow::switch_payment_tab() {
  switch (高级选择夹1->currentIndex()) {
    case kPayPage:
      // Every time, so the payer goes back to the first account.
      if (const std::optional<Account> first = first_account(station().database)) {
        // With no account to offer, both boxes keep the text they have.
        编辑框付款人->set_text(first->manager);
        编辑框付款账号->set_text(first->number);
      }
      break;
    case kRecordsPage:
      // An empty filter: coming back to this page lists all records, even if a filter was on
      // before.
      show_payment_page({});
      break;
    case kQueryPage:
      prepare_query_report();
      break;
    case kSettingsPage:
      accounts_->load_accounts_list();
      break;
    default:
      break;
  }
}

void PaymentsWindow::show_payment_page(const RecordFilter& filter) { records_->show_payment_page(filter); }

// ---- the account drop list ---------------------------------------------------------------

void PaymentsWindow::show_account_list() {
  列表框账户->clear();
  // No result from load_accounts counts as no accounts: the list then opens empty with selection
  // -1.
  listed_accounts_ = load_accounts(station().database).value_or(std::vector<Account>());
  for (const Account& a : listed_accounts_) 列表框账户->add_item(a.manager + "-" + a.number);
  列表框账户->set_selected_index(listed_accounts_.empty() ? -1 : 0);
  列表框账户->show();
  列表框账户->raise();
  // The list closes on losing the focus, so it must first have it; otherwise a click elsewhere
  // would leave it open.
  列表框账户->setFocus(Qt::OtherFocusReason);
}

void PaymentsWindow::account_chosen(int index) {
  if (index < 0 || index >= static_cast<int>(listed_accounts_.size())) return;
  // Taken from listed_accounts_ by index, not cut out of the item text, so a "-" in the manager's
  // name does no harm.
  const Account& a = listed_accounts_[static_cast<std::size_t>(index)];
  编辑框付款人->set_text(a.manager);
  编辑框付款账号->set_text(a.number);
  hide_account_list();
  编辑框收款人->setFocus(Qt::OtherFocusReason);
}

void PaymentsWindow::hide_account_list() { 列表框账户->hide(); }

// ---- the voucher lines -------------------------------------------------------------------

bool PaymentsWindow::voucher_has_ticket(const std::string& ticket_no) const {
  for (const VoucherLine& line : lines_)
    if (line.ticket_no == ticket_no) return true;
  return false;
}

// Adds the line to lines_ and its row to the grid in one go, which keeps their indexes equal. A
// ticket already on the voucher is left as it is, even if its balance in `ticket` differs.
void PaymentsWindow::add_ticket_to_voucher(const PayableTicket& ticket) {
  if (voucher_has_ticket(ticket.ticket_no)) return;
  VoucherLine line;
  line.ticket_no = ticket.ticket_no;
  line.variety = ticket.variety;
  line.name = ticket.name;
  line.id_card = ticket.id_card;
  line.plate = ticket.plate;
  line.card_no = ticket.card_no;
  line.payable = ticket.balance;
  lines_.push_back(line);
  // Read before the row is added, so it is the new row's index: with two rows there it is 2, and
  // the position shown is 3.
  const int row = 高级表格->rowCount();
  高级表格->add_row({std::to_string(row + 1), line.ticket_no, line.variety, line.name, line.id_card, line.plate,
                     line.card_no, cents_text(line.payable), "", ""});
  set_amount_style(*高级表格, row, kAmount, kBalance);
  if (line.payable < 0) 高级表格->set_cell_text_colour(row, kAmount, kRed);
  recompute_slip_totals();
}

// Amounts in the order of lines_, which is what lets paid_amount_changed match share i to line i.
std::vector<long long> PaymentsWindow::line_amounts() const {
  std::vector<long long> amounts;
  amounts.reserve(lines_.size());
  for (const VoucherLine& line : lines_) amounts.push_back(line.payable);
  return amounts;
}

long long PaymentsWindow::payable_total() const { return total_of(line_amounts()); }

// Refreshes the two total labels from lines_ without touching the lines' shares. With 150000 cents
// owed and 120000 paid the balance is 30000; while the paid box is empty the balance label keeps
// its old text.
void PaymentsWindow::recompute_slip_totals() {
  const long long total = payable_total();
  标签应付金额->setText(q(cents_text(total)));
  if (!编辑框实付->text().isEmpty())
    标签余额->setText(q(cents_text(total - cents_or_zero(编辑框实付->text_utf8()))));
}

void PaymentsWindow::show_allocation(int row, const LineAllocation& share) {
  高级表格->set_cell(row, kPaid, cents_text(share.paid));
  高级表格->set_cell(row, kBalance, cents_text(share.balance));
  // Black is set explicitly, since the cell may still be red from an earlier spread in which this
  // line took the rest.
  高级表格->set_cell_text_colour(row, kBalance, share.takes_rest ? kRed : kBlack);
}

// Trims the typed text to two decimals, then spreads the amount over the lines and shows it. Each
// backspace changes the text and so calls this method again; trimming_paid_ makes those inner
// calls return at once, and the spread runs once on the final text.
void PaymentsWindow::paid_amount_changed() {
  if (trimming_paid_) return;
  // More than two decimals: the last character goes, as a Backspace at the
  // end would take it, until two are left; typed, pasted or set alike.
  const auto too_many_decimals = [this] {
    const QString t = 编辑框实付->text();
    const int point = t.indexOf('.');
    // "12.345" has its point at 2 and six characters: 6 - 2 - 1 = 3, one too many, so it becomes
    // "12.34". Without a point nothing is trimmed.
    return point >= 0 && t.size() - point - 1 > 2;
  };
  if (too_many_decimals()) {
    trimming_paid_ = true;
    while (too_many_decimals()) {
      // Moves the cursor to the end and drops any selection; a backspace deletes at the cursor, or
      // the whole selection, wherever the user left them.
      编辑框实付->end(false);
      编辑框实付->backspace();
    }
    trimming_paid_ = false;
  }
  const long long paid = cents_or_zero(编辑框实付->text_utf8());
  const std::vector<LineAllocation> shares = allocate_paid_amount(paid, line_amounts());
  // The shares go into lines_ as well as the grid, because save_voucher stores lines_ and does not
  // read the cells back.
  for (std::size_t i = 0; i < shares.size(); ++i) {
    lines_[i].paid = shares[i].paid;
    lines_[i].balance = shares[i].balance;
    show_allocation(static_cast<int>(i), shares[i]);
  }
  标签余额->setText(q(cents_text(payable_total() - paid)));
}

void PaymentsWindow::take_payee_from_row() {
  const int row = 高级表格->selected_row();
  if (row < 0) {
    message("应当选择一条记录", {}, ui::Icon::Critical);
    return;
  }
  // The selected grid row is also the index in lines_. The payee is copied into the boxes, where
  // it can still be edited before the save.
  const VoucherLine& line = lines_[static_cast<std::size_t>(row)];
  编辑框收款人->set_text(line.name);
  编辑框收款账号->set_text(line.card_no);
  编辑框身份证号->set_text(line.id_card);
}

void PaymentsWindow::remove_ticket_row() {
  const int row = 高级表格->selected_row();
  if (row < 0) {
    message("首先应当选择一条记录，再删除它", {}, ui::Icon::Critical);
    return;
  }
  const std::string ticket_no = lines_[static_cast<std::size_t>(row)].ticket_no;
  if (message("您确定要在付款明细中删除编号为" + ticket_no + "的票据么？", {}, ui::Icon::Question, ui::Buttons::YesNo) !=
      ui::kYes)
    return;
  // Row and line go together at the same index, and before the totals, which are summed from
  // lines_.
  高级表格->removeRow(row);
  lines_.erase(lines_.begin() + row);
  recompute_slip_totals();
  // So the voucher's paid amount stays the sum of its lines' paid parts.
  if (!编辑框实付->text().isEmpty()) paid_amount_changed();
}

void PaymentsWindow::choose_tickets() {
  // The choice window lives for this modal call alone and gets this window to work on, so the
  // voucher can change before run_modal returns.
  TicketChoiceWindow choice(station(), *this);
  station().dialogs().run_modal(choice);
}

// ---- validation and the save -------------------------------------------------------------

std::string PaymentsWindow::validate_voucher() const {
  if (编辑框付款人->text().isEmpty()) return "付款人不能为空";
  // Length in GBK bytes: 15 digits fail and 16 pass, while a Chinese character counts as two.
  if (text::gbk_length(编辑框付款账号->text_utf8()) < kAccountBytes) return "付款账号不正确";
  if (编辑框收款人->text().isEmpty()) return "收款人不能为空";
  if (text::gbk_length(编辑框收款账号->text_utf8()) < kAccountBytes) return "收款账号不正确";
  // Lines may owe negative amounts, so the sum decides: 30000 and -30000 cents come to 0 and are
  // refused.
  if (payable_total() <= 0) return "没有应付金额";
  if (编辑框实付->text().isEmpty() || 编辑框实付->text() == "0") return "没有实付金额";
  return {};
}

// Asks for the payer account's password until one matches or the answer is empty. No result
// (nullopt) and no password (an empty list) differ: the first refuses the save, the second lets it
// go on without asking.
bool PaymentsWindow::confirm_account_password() {
  const std::optional<std::vector<std::string>> stored =
      account_passwords(station().database, 编辑框付款账号->text_utf8());
  if (!stored) {
    // Without the accounts no password can be checked: nothing is paid.
    message("保存付款单失败", {}, ui::Icon::Critical);
    return false;
  }
  if (stored->empty()) return true;
  for (;;) {
    // An empty answer ends like Cancel: no stored password is empty.
    const std::string typed = station().dialogs().input_box("请输入密码：", "密码保护", {}, true, this);
    if (typed.empty()) return false;
    // The account number may bring back several passwords; matching one of them is enough.
    for (const std::string& s : *stored)
      if (text::stored_password_matches(typed, s)) return true;
    message("密码错误", {}, ui::Icon::Critical);
  }
}

// Runs the checks in order and stops at the first that fails. The form is emptied just on Saved;
// after the other outcomes the entries stay, so the user can correct them and save again.
void PaymentsWindow::save_voucher() {
  if (const std::string problem = validate_voucher(); !problem.empty()) {
    message(problem, {}, ui::Icon::Critical);
    return;
  }
  if (!confirm_account_password()) return;
  // No number was found when the voucher was started. A second try is made here; if that fails
  // too, refresh_voucher_number has dealt with the message and nothing is stored.
  if (标签单号->text().isEmpty()) {
    refresh_voucher_number();
    if (标签单号->text().isEmpty()) return;
  }

  Voucher v;
  v.number = text_of(标签单号);
  v.day = voucher_day_;
  v.payable = payable_total();
  v.paid = cents_or_zero(编辑框实付->text_utf8());
  v.payer = 编辑框付款人->text_utf8();
  v.payer_account = 编辑框付款账号->text_utf8();
  v.payee = 编辑框收款人->text_utf8();
  v.payee_id_card = 编辑框身份证号->text_utf8();
  v.payee_account = 编辑框收款账号->text_utf8();
  v.remark = 编辑框备注->text_utf8();
  v.lines = lines_;

  const SaveResult result = store_voucher(station().database, v);
  switch (result.outcome) {
    case SaveOutcome::Saved:
      message("保存成功");
      new_voucher();
      return;
    case SaveOutcome::NumberInUse:
      // The new number is shown but not saved under by itself: the user presses save again, which
      // repeats the checks and the password.
      refresh_voucher_number();
      if (!标签单号->text().isEmpty())
        message("单号已被使用，已换为" + text_of(标签单号) + "，请重新保存", {}, ui::Icon::Critical);
      return;
    case SaveOutcome::VoucherInsertFailed:
      message("保存付款单失败", {}, ui::Icon::Critical);
      return;
    case SaveOutcome::LineInsertFailed:
      message("插入付款明细失败", {}, ui::Icon::Critical);
      return;
    case SaveOutcome::TicketUpdateFailed:
      message("更新收购数据表失败", {}, ui::Icon::Critical);
      return;
    case SaveOutcome::BalanceChanged:
      // Choosing the ticket again is not enough while its row is there, as add_ticket_to_voucher
      // skips a ticket already on the voucher; the row must be deleted first to take the new
      // balance.
      message("票据" + result.ticket_no + "的余额已改变，请重新选择单据", {}, ui::Icon::Critical);
      return;
  }
}

// Empties the payee side, the lines and the amounts, but keeps the payer and its account for the
// next voucher.
void PaymentsWindow::new_voucher() {
  for (ui::EditBox* box : {编辑框收款人, 编辑框收款账号, 编辑框身份证号, 编辑框备注}) box->clear();
  高级表格->remove_all_rows();
  // Before the paid text is set, because that runs the spread, which must find no lines left.
  lines_.clear();
  标签应付金额->setText("0");
  编辑框实付->set_text("0");
  paid_amount_changed();  // also when the text was "0" already
  // The day first: the next number is asked for that day.
  start_voucher_day();
  refresh_voucher_number();
}

// ---- the page "查询" -------------------------------------------------------------------

void PaymentsWindow::prepare_query_report() {
  PaymentGroup& group = payment_group(station());
  report::Report& report = group.payment_detail_report;
  if (!group.payment_detail_prepared) {
    // Loaded once per run; a template that does not load is tried again
    // the next time (the page then shows an empty report).
    report::Request page;
    page.template_path = station().path("表格/付款明细.grf");
    group.payment_detail_prepared = report.apply(page);
  }
  // Checked apart from the loading: a window opened later finds the template already prepared, but
  // its own new viewer still has no report.
  if (查询显示器付款记录->report() != &report) 查询显示器付款记录->attach(&report);
}

void PaymentsWindow::query_filter() {
  prepare_query_report();
  report::Report& report = payment_group(station()).payment_detail_report;
  const TicketPaymentsQuery query =
      ticket_payments_query(组合框字段->text_utf8(), 组合框关系->text_utf8(), 编辑框查找值->text_utf8());
  report::Request filtered;
  // This request names no template, so the one loaded by prepare_query_report stays in use; the
  // values travel beside the SQL as parameters.
  filtered.detail = db::Query(query.sql, query.params);
  filtered.parameters = {{"parameter1", query.parameter1}};
  report.apply(filtered);
  查询显示器付款记录->refresh();
}

void PaymentsWindow::query_all() {
  prepare_query_report();
  report::Request all;
  // The base query alone, without condition or parameters, lists all that the filter would choose
  // from.
  all.detail = db::Query(kTicketPaymentsBase);
  payment_group(station()).payment_detail_report.apply(all);
  查询显示器付款记录->refresh();
}

void PaymentsWindow::query_preview() {
  prepare_query_report();
  report::Report& report = payment_group(station()).payment_detail_report;
  report.set_dialog_parent(this);
  // The same report feeds the viewer on the page, so its header is switched on for the preview and
  // off again afterwards.
  report.set_report_header_visible(true);
  report.print_preview(true);
  report.set_report_header_visible(false);
}

}  // namespace payments
