/*
 * Fills a read-only form and a grid with one voucher, and turns each delete button into one call
 * that changes the database. Line ids travel through the grid: load_payment_slip_details writes
 * them as text into column kId and line_ids parses them back, so a deletion covers the lines on
 * display. The constructor reads nothing; until both load methods have run, the form holds its
 * start texts and the grid has no rows.
 */
#include "payments/windows/voucher_delete_window.h"

#include "payments/money.h"
#include "payments/payment_tables.h"
#include "platform/text/text.h"
#include "shell/windows/station.h"

namespace payments {

namespace {

constexpr long long kRed = 255;

QString q(const std::string& s) { return QString::fromStdString(s); }

// `whole_voucher` changes the wording for Transaction alone; the other failures read the same for
// both buttons.
const char* failure_text(DeleteFailure failure, bool whole_voucher) {
  switch (failure) {
    case DeleteFailure::None:
      return "";
    case DeleteFailure::ReadLine:
    case DeleteFailure::CountLines:
      return "查询付款明细失败";
    case DeleteFailure::DeleteLine:
      return "删除付款明细失败";
    case DeleteFailure::UpdateVoucher:
      return "更新付款单失败";
    case DeleteFailure::UpdateTickets:
      return "更新收购数据表失败";
    case DeleteFailure::LinesRemain:
      return "付款单下有明细数据，不能删除";
    case DeleteFailure::DeleteVoucher:
      return "删除付款单失败";
    case DeleteFailure::Transaction:
      return whole_voucher ? "删除付款单失败" : "删除付款明细失败";
  }
  // A value without a case ends here with an empty text; leaving out a default label lets the
  // compiler warn about an enumerator not handled above.
  return "";
}

}  // namespace

VoucherDeleteWindow::VoucherDeleteWindow(shell::Station& station, std::string voucher_no,
                                         std::function<void()> records_changed, QWidget* parent)
    : shell::StationWindow(station, parent),
      delete_voucher_no(std::move(voucher_no)),
      records_changed_(std::move(records_changed)) {
  setObjectName("VoucherDeleteWindow");
  setWindowTitle("删除付款");
  set_design_size(kWidth, kHeight);
  // The control pointers have no initialiser, so each use of them has to stand below this call.
  place_controls({
      {标签1, "标签1", "单号：", 16, 14, 220, 24},
      {标签日期, "标签日期", "", 250, 14, 220, 24},
      {标签4, "标签4", "付款人：", 16, 48, 112, 24},
      {编辑框付款人, "编辑框付款人", "", 130, 48, 200, 26},
      {标签5, "标签5", "付款账号：", 350, 48, 80, 24},
      {编辑框付款账号, "编辑框付款账号", "", 430, 48, 220, 26},
      {标签6, "标签6", "收款人：", 16, 82, 112, 24},
      {编辑框收款人, "编辑框收款人", "", 130, 82, 200, 26},
      {标签7, "标签7", "收款账号：", 350, 82, 80, 24},
      {编辑框收款账号, "编辑框收款账号", "", 430, 82, 220, 26},
      {标签8, "标签8", "收款人身份证号：", 16, 116, 112, 24},
      {编辑框身份证号, "编辑框身份证号", "", 130, 116, 200, 26},
      {标签9, "标签9", "备注：", 350, 116, 80, 24},
      {编辑框备注, "编辑框备注", "", 430, 116, 320, 26},
      {标签10, "标签10", "应付金额：", 16, 152, 76, 24},
      {标签应付金额, "标签应付金额", "0", 92, 152, 110, 24},
      {标签11, "标签11", "实付金额：", 216, 152, 76, 24},
      {编辑框实付, "编辑框实付", "0", 292, 150, 130, 26},
      {标签12, "标签12", "余额：", 436, 152, 48, 24},
      {标签余额, "标签余额", "0", 484, 152, 110, 24},
      {标签2, "标签2", "付款明细", 16, 188, 100, 24},
      {高级表格, "高级表格", "", 12, 214, 936, 360},
      {按钮删除选择的明细, "按钮删除选择的明细", "删除选择的明细", 560, 590, 130, 32},
      {按钮删除整单, "按钮删除整单", "删除整单", 700, 590, 110, 32},
      {按钮关闭, "按钮关闭", "关闭", 820, 590, 110, 32},
  });
  for (ui::Label* caption : {标签4, 标签6, 标签8}) caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The boxes only show the voucher.
  for (ui::EditBox* box : {编辑框付款人, 编辑框付款账号, 编辑框收款人, 编辑框收款账号, 编辑框身份证号, 编辑框备注, 编辑框实付})
    box->setReadOnly(true);
  编辑框实付->set_text_colour(kRed);
  // The order must match the enum Column and the cells in load_payment_slip_details: 金额, 实付金额 and
  // 余额 are 7 to 9, 选择 is 10. The widths add up to 920 in a grid 936 wide.
  高级表格->set_columns({{"ID", 45}, {"检质证号", 70}, {"品种", 70}, {"姓名", 70}, {"身份证号", 150}, {"车牌号", 70},
                         {"银行卡号", 150}, {"金额", 90}, {"实付金额", 80}, {"余额", 80}, {"选择", 45}});

  connect(高级表格, &ui::Grid::cell_clicked, this, [this](int row, int column) {
    if (column == kTick) 高级表格->set_ticked(row, kTick, !高级表格->is_ticked(row, kTick));
  });
  connect(按钮删除选择的明细, &QPushButton::clicked, this, [this] { delete_ticked_lines(); });
  connect(按钮删除整单, &QPushButton::clicked, this, [this] { delete_whole_voucher(); });
  connect(按钮关闭, &QPushButton::clicked, this, [this] { close(); });
}

void VoucherDeleteWindow::load_payment_slip_header() {
  // No value means the query failed, and the texts already shown stay as they are.
  const std::optional<VoucherHeader> h = load_voucher_header(station().database, delete_voucher_no);
  if (!h) {
    message(std::string("付款数据查询失败\"") + kVoucherHeaderQuery + "\"");
    return;
  }
  // A voucher row that is missing shows its number and nothing else.
  标签1->setText(q("单号：" + delete_voucher_no));
  标签日期->setText(q("日期：" + text::format_date_text(h->date)));
  编辑框付款人->set_text(h->payer);
  编辑框付款账号->set_text(h->payer_account);
  编辑框收款人->set_text(h->payee);
  编辑框收款账号->set_text(h->payee_account);
  编辑框身份证号->set_text(h->payee_id_card);
  编辑框备注->set_text(h->remark);
  标签应付金额->setText(q(cents_text(h->payable)));
  编辑框实付->set_text(cents_text(h->paid));
  // Worked out here, while the grid takes each line's stored balance: 100000 cents payable with
  // 60000 paid leaves 40000.
  标签余额->setText(q(cents_text(h->payable - h->paid)));
}

void VoucherDeleteWindow::load_payment_slip_details() {
  const std::optional<std::vector<StoredLine>> lines = load_voucher_lines(station().database, delete_voucher_no);
  if (!lines) {
    message(std::string("付款明细数据查询失败\"") + kVoucherLinesQuery + "\"");
    return;
  }
  // Rows go only after the query has succeeded, so a failed one keeps the old list. A reload also
  // drops the ticks, as each new row starts unticked.
  高级表格->remove_all_rows();
  for (const StoredLine& l : *lines) {
    const int row = 高级表格->add_row({std::to_string(l.id), l.ticket_no, l.variety, l.name, l.id_card, l.plate,
                                       l.card_no, cents_text(l.payable), cents_text(l.paid), cents_text(l.balance), ""});
    for (int c = kAmount; c <= kBalance; ++c) 高级表格->set_cell_alignment(row, c, Qt::AlignRight | Qt::AlignVCenter);
    高级表格->set_check_cell(row, kTick, false);
  }
}

// With rows 12, 15 and 18 and only 15 ticked, true gives {15} and false gives all three, in grid
// order.
std::vector<long long> VoucherDeleteWindow::line_ids(bool ticked_only) const {
  std::vector<long long> ids;
  for (int r = 0; r < 高级表格->rowCount(); ++r)
    if (!ticked_only || 高级表格->is_ticked(r, kTick)) ids.push_back(text::text_to_integer(高级表格->cell(r, kId)));
  return ids;
}

void VoucherDeleteWindow::delete_ticked_lines() {
  const std::vector<long long> ids = line_ids(true);
  if (!ids.empty()) {
    const DeleteFailure failure = delete_payment_lines(station().database, ids);
    if (failure != DeleteFailure::None) message(failure_text(failure, false));
  }
  // Runs after success, after failure and with nothing ticked, so form and grid show the stored
  // state again.
  load_payment_slip_header();
  load_payment_slip_details();
}

void VoucherDeleteWindow::delete_whole_voucher() {
  // Passes the ids the grid shows, ticked or not; a line stored since the last load is not among
  // them.
  const DeleteFailure failure = delete_voucher(station().database, delete_voucher_no, line_ids(false));
  if (failure != DeleteFailure::None) {
    message(failure_text(failure, true));
    load_payment_slip_header();
    load_payment_slip_details();
    return;
  }
  // Calling an empty std::function would throw, hence the test. The callback runs before close(),
  // while the window surely still exists.
  if (records_changed_) records_changed_();
  close();
}

}  // namespace payments
