#include "payments/windows/ticket_choice_window.h"

#include "payments/money.h"
#include "payments/payment_tables.h"
#include "payments/windows/payments_window.h"
#include "shell/windows/station.h"

namespace payments {

namespace {

constexpr long long kRed = 255;

}  // namespace

TicketChoiceWindow::TicketChoiceWindow(shell::Station& station, PaymentsWindow& payments)
    : shell::StationWindow(station, &payments), payments_(payments) {
  setObjectName("TicketChoiceWindow");
  setWindowTitle("选择单据");
  set_design_size(kWidth, kHeight);
  place_controls({
      {标签1, "标签1", "选择单据", 0, 6, kWidth, 32},
      {组合框字段, "组合框字段", "", 12, 46, 100, 28},
      {组合框关系, "组合框关系", "", 120, 46, 90, 28},
      {编辑框查找值, "编辑框查找值", "0", 218, 46, 160, 28},
      {按钮查找单据, "按钮查找单据", "查询", 388, 45, 80, 30},
      {高级表格选择单据, "高级表格选择单据", "", 12, 84, 716, 380},
      {标签2, "标签2", "合计：", 12, 478, 48, 24},
      {标签合计, "标签合计", "", 60, 478, 200, 24},
      {按钮全选, "按钮全选", "全/反选", 538, 474, 90, 32},
      {按钮确定, "按钮确定", "确定", 638, 474, 90, 32},
  });
  标签1->setAlignment(Qt::AlignCenter);
  QFont heading = 标签1->font();
  heading.setPixelSize(18);
  heading.setBold(true);
  标签1->setFont(heading);
  for (const char* field : kTicketChoiceFields) 组合框字段->add_item(field);
  for (const char* relation : kRelations) 组合框关系->add_item(relation);
  // The field, the relation and the value 0 given above must be in place before the search at the
  // end of the constructor, which reads them.
  组合框字段->setCurrentIndex(组合框字段->find_item("余额"));
  组合框关系->setCurrentIndex(组合框关系->find_item("大于"));
  编辑框查找值->set_enter_to_tab(true);
  // The ticket number gets the room a whole number needs (from the balance
  // column, which needs less).
  高级表格选择单据->set_columns({{"检质证号", 90}, {"品种", 60}, {"姓名", 60}, {"身份证号", 140}, {"车号", 80},
                                 {"银行卡号", 150}, {"余额", 90}, {"选择", 40}});

  connect(按钮查找单据, &QPushButton::clicked, this, [this] { find_tickets_to_pay(); });
  connect(高级表格选择单据, &ui::Grid::cell_clicked, this, [this](int row, int column) { cell_clicked(row, column); });
  connect(按钮全选, &QPushButton::clicked, this, [this] { tick_all(); });
  connect(按钮确定, &QPushButton::clicked, this, [this] { confirm(); });

  find_tickets_to_pay();
}

void TicketChoiceWindow::show_total() { 标签合计->setText(QString::fromStdString(cents_text(ticket_choice_total))); }

void TicketChoiceWindow::find_tickets_to_pay() {
  ticket_choice_total = 0;
  ticket_choice_all = false;
  ui::Grid& grid = *高级表格选择单据;
  grid.setUpdatesEnabled(false);
  grid.remove_all_rows();
  // A search that fails lists nothing and says nothing.
  found_ = payments::find_tickets_to_pay(station().database, 组合框字段->text_utf8(), 组合框关系->text_utf8(),
                                         编辑框查找值->text_utf8())
               .value_or(std::vector<PayableTicket>());
  for (const PayableTicket& t : found_) {
    const int row = grid.add_row({t.ticket_no, t.variety, t.name, t.id_card, t.plate, t.card_no,
                                  cents_text(t.balance), ""});
    grid.set_cell_alignment(row, kBalance, Qt::AlignRight | Qt::AlignVCenter);
    if (t.balance < 0) grid.set_cell_text_colour(row, kBalance, kRed);
    grid.set_check_cell(row, kTick, false);
  }
  grid.setUpdatesEnabled(true);
  show_total();
}

void TicketChoiceWindow::cell_clicked(int row, int column) {
  if (column != kTick || row < 0 || row >= 高级表格选择单据->rowCount()) return;
  const bool ticked = !高级表格选择单据->is_ticked(row, kTick);
  高级表格选择单据->set_ticked(row, kTick, ticked);
  const long long balance = found_[static_cast<std::size_t>(row)].balance;
  ticket_choice_total += ticked ? balance : -balance;
  show_total();
}

void TicketChoiceWindow::tick_all() {
  ticket_choice_total = 0;
  ticket_choice_all = !ticket_choice_all;
  for (int r = 0; r < 高级表格选择单据->rowCount(); ++r) {
    高级表格选择单据->set_ticked(r, kTick, ticket_choice_all);
    if (ticket_choice_all) ticket_choice_total += found_[static_cast<std::size_t>(r)].balance;
  }
  show_total();
}

void TicketChoiceWindow::confirm() {
  for (int r = 0; r < 高级表格选择单据->rowCount(); ++r)
    if (高级表格选择单据->is_ticked(r, kTick)) payments_.add_ticket_to_voucher(found_[static_cast<std::size_t>(r)]);
  accept();
}

}  // namespace payments
