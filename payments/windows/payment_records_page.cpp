/*
 * Lists the payment records page by page with their total, and opens the print and delete windows
 * for the selected line. The filter button, the full list and the page links all end in
 * show_payment_page, which brings the page number into range, reads the page and fills the grid.
 * Beside the grid it keeps the record id of each row, and the voucher actions start from that id.
 * The current page number is shared by filtered and full lists, while the links always move
 * through all records.
 */
#include "payments/windows/payment_records_page.h"

#include <algorithm>

#include "payments/money.h"
#include "payments/windows/payment_records_print_window.h"
#include "payments/windows/payments_window.h"
#include "payments/windows/voucher_delete_window.h"
#include "payments/windows/voucher_print_window.h"
#include "platform/text/text.h"
#include "platform/ui/layout.h"
#include "shell/windows/station.h"

namespace payments {

namespace {

// Background of the filter value box while it has the focus; it turns white again when the focus
// leaves.
constexpr long long kGreen = 65280;
constexpr long long kWhite = 16777215;

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

PaymentRecordsPage::PaymentRecordsPage(PaymentsWindow& window, QWidget& page) : window_(window) {
  ui::place_controls(&page, {
      {组合框筛选字段, "组合框筛选字段", "", 12, 12, 100, 28},
      {组合框筛选操作符, "组合框筛选操作符", "", 120, 12, 90, 28},
      {编辑框筛选值, "编辑框筛选值", "", 218, 12, 180, 28},
      {按钮筛选, "按钮筛选", "筛选", 408, 11, 80, 30},
      {按钮_全部记录, "按钮_全部记录", "全部记录", 496, 11, 90, 30},
      {按钮打印, "按钮打印", "打印预览", 594, 11, 90, 30},
      {高级表格记录, "高级表格记录", "", 12, 50, 916, 332},
      {超级链接框首页, "超级链接框首页", "首页", 12, 396, 40, 24},
      {超级链接框前页, "超级链接框前页", "上一页", 60, 396, 56, 24},
      {超级链接框后页, "超级链接框后页", "下一页", 124, 396, 56, 24},
      {超级链接框尾页, "超级链接框尾页", "尾页", 188, 396, 40, 24},
      {编辑框页, "编辑框页", "1", 244, 394, 50, 28},
      {超级链接框转到, "超级链接框转到", "转到", 302, 396, 40, 24},
      {标签页码, "标签页码", "", 360, 396, 100, 24},
      {标签付款合计, "标签付款合计", "", 480, 396, 440, 24},
  });
  for (const char* field : kRecordFilterFields) 组合框筛选字段->add_item(field);
  for (const char* relation : kRelations) 组合框筛选操作符->add_item(relation);
  // A field and a relation are chosen from the start, so typed_filter() finds text in both boxes.
  组合框筛选字段->setCurrentIndex(0);
  组合框筛选操作符->setCurrentIndex(0);
  编辑框筛选值->set_enter_to_tab(true);
  编辑框筛选值->set_back_colour(kWhite);
  编辑框页->set_enter_to_tab(true);

  // 14 rows and the header fit; the grid scrolls sideways.
  高级表格记录->set_columns({{"序号", 40}, {"付款单号", 85}, {"日期", 85}, {"付款人", 70}, {"付款账号", 150},
                             {"收款人", 70}, {"身份证号", 140}, {"收款账号", 150}, {"应付金额", 90}, {"实付金额", 90},
                             {"余额", 80}, {"检质证号", 70}, {"品种", 72}, {"姓名", 70}, {"车牌号", 90}, {"备注", 240}});
  del = new ui::PopupMenu(高级表格记录);
  del->setObjectName("del");
  del->add_item("删除付款", "删除付款");

  // The page is the context object of the connections, so Qt drops them when the page is
  // destroyed.
  QObject::connect(编辑框筛选值, &ui::EditBox::got_focus, &page, [this] { 编辑框筛选值->set_back_colour(kGreen); });
  QObject::connect(编辑框筛选值, &ui::EditBox::lost_focus, &page, [this] { 编辑框筛选值->set_back_colour(kWhite); });
  QObject::connect(按钮筛选, &QPushButton::clicked, &page, [this] { filter_records(); });
  QObject::connect(按钮_全部记录, &QPushButton::clicked, &page, [this] { list_all(); });
  QObject::connect(按钮打印, &QPushButton::clicked, &page, [this] { print_records(); });
  QObject::connect(超级链接框首页, &ui::LinkLabel::clicked, &page, [this] { first_page(); });
  QObject::connect(超级链接框前页, &ui::LinkLabel::clicked, &page, [this] { previous_page(); });
  QObject::connect(超级链接框后页, &ui::LinkLabel::clicked, &page, [this] { next_page(); });
  QObject::connect(超级链接框尾页, &ui::LinkLabel::clicked, &page, [this] { last_page(); });
  QObject::connect(超级链接框转到, &ui::LinkLabel::clicked, &page, [this] { go_to_page(); });
  QObject::connect(高级表格记录, &ui::Grid::right_released, &page, [this](const QPoint& at) { del->popup(at); });
  QObject::connect(del->item("删除付款"), &QAction::triggered, &page, [this] { open_voucher_delete(); });
  // The row passed by the signal is ignored; the voucher is looked up from the grid's selected
  // row.
  QObject::connect(高级表格记录, &ui::Grid::row_double_clicked, &page, [this](int) { open_voucher_print(); });
}

void PaymentRecordsPage::message(const std::string& text, ui::Icon icon) {
  window_.station().message(text, &window_, {}, icon);
}

RecordFilter PaymentRecordsPage::typed_filter() const {
  return {组合框筛选字段->text_utf8(), 组合框筛选操作符->text_utf8(), 编辑框筛选值->text_utf8()};
}

// The view is created before the two queries. A failure of either one ends in a message, and the
// rows already listed stay.
void PaymentRecordsPage::show_payment_page(const RecordFilter& filter) {
  db::Connection& db = window_.station().database;
  create_payment_view(db);
  const std::optional<RecordTotals> totals = listing_.totals(db, filter);
  if (!totals) {
    message("查询付款记录失败", ui::Icon::Critical);
    return;
  }
  payment_page_count = payments::payment_page_count(totals->count);
  // The page may lie beyond the end after a deletion or under a narrower filter: page 5 of 3
  // becomes 3. With no pages the upper bound is still 1, because std::clamp needs a range that is
  // not reversed.
  payment_page = std::clamp(payment_page, 1LL, std::max(1LL, payment_page_count));
  标签付款合计->setText(q("已付款合计：" + cents_text(totals->paid) + "元"));
  标签页码->setText(q(std::to_string(payment_page) + "/" + std::to_string(payment_page_count)));

  const std::optional<std::vector<PaymentRecord>> records = listing_.page(db, filter, payment_page);
  if (!records) {
    message("查询付款记录失败", ui::Icon::Critical);
    return;
  }
  // Cleared only once the new records are in hand, and together with the ids, so that rows and ids
  // never belong to different pages.
  高级表格记录->remove_all_rows();
  listed_ids_.clear();
  // The number of the page's first record within the whole list: 1 on page 1, kRecordsPerPage + 1
  // on page 2.
  const long long first = payment_page * kRecordsPerPage - (kRecordsPerPage - 1);
  for (std::size_t i = 0; i < records->size(); ++i) {
    const PaymentRecord& r = (*records)[i];
    const int row = 高级表格记录->add_row({std::to_string(first + static_cast<long long>(i)), r.voucher_no,
                                           text::format_date_text(r.date), r.payer, r.payer_account, r.payee,
                                           r.payee_id_card, r.payee_account, cents_text(r.payable), cents_text(r.paid),
                                           cents_text(r.payable - r.paid), r.ticket_no, r.variety, r.name, r.plate,
                                           r.remark});
    // Columns 8 to 10 are the payable, the paid and the remaining amount.
    for (int c = 8; c <= 10; ++c) 高级表格记录->set_cell_alignment(row, c, Qt::AlignRight | Qt::AlignVCenter);
    // One id for each added row, in the same order; current_voucher() uses the row number as the
    // index.
    listed_ids_.push_back(r.id);
  }
}

// An empty value is stopped here, before any query. The page number is not reset, only limited to
// the pages the filter leaves.
void PaymentRecordsPage::filter_records() {
  if (编辑框筛选值->text().isEmpty()) {
    message("必须输入筛选的值");
    编辑框筛选值->setFocus(Qt::OtherFocusReason);
    return;
  }
  show_payment_page(typed_filter());
}

// An empty RecordFilter stands for all records, here and in the page links.
void PaymentRecordsPage::list_all() { show_payment_page({}); }

// The rule gets the current page and the page count, and returns the page to go to or nothing to
// stay. The count is read again for each click, so the rule decides on the present number of
// records.
template <class Rule>
void PaymentRecordsPage::move_page(Rule rule) {
  // A link lists all records, so it goes by the pages of all records.
  create_payment_view(window_.station().database);
  const std::optional<RecordTotals> all = listing_.totals(window_.station().database, {});
  if (!all) {
    message("查询付款记录失败", ui::Icon::Critical);
    return;
  }
  const long long pages = payments::payment_page_count(all->count);
  // The page brought into the present range, since records may have gone since the last listing.
  const long long held = std::clamp(payment_page, 1LL, std::max(1LL, pages));
  const std::optional<long long> next = rule(held, pages);
  // Without a move nothing is redrawn, unless the held page had to change. If page 5 was shown and
  // only 3 pages remain, "next" finds no further page but still lists page 3.
  if (!next && held == payment_page) return;
  payment_page = next.value_or(held);
  show_payment_page({});
}

void PaymentRecordsPage::first_page() {
  move_page([](long long page, long long) -> std::optional<long long> {
    if (page == 1) return std::nullopt;
    return 1;
  });
}

void PaymentRecordsPage::previous_page() {
  move_page([](long long page, long long) -> std::optional<long long> {
    if (page == 1) return std::nullopt;
    return page - 1;
  });
}

void PaymentRecordsPage::next_page() {
  move_page([](long long page, long long pages) -> std::optional<long long> {
    // Greater or equal also covers an empty list, where the page is 1 and the count 0.
    if (page >= pages) return std::nullopt;
    return page + 1;
  });
}

void PaymentRecordsPage::last_page() {
  move_page([](long long page, long long pages) -> std::optional<long long> {
    // Without this check an empty list would lead to page 0.
    if (pages < 1 || page == pages) return std::nullopt;
    return pages;
  });
}

void PaymentRecordsPage::go_to_page() {
  const long long wanted = text::text_to_integer(编辑框页->text_utf8());
  move_page([&](long long, long long pages) -> std::optional<long long> {
    // Checked inside the rule because the page count is known only there. After the message the
    // rule returns nothing, as if no move had been asked for.
    if (wanted <= 0 || wanted > pages) {
      message("页码超范围", ui::Icon::Critical);
      return std::nullopt;
    }
    return wanted;
  });
}

void PaymentRecordsPage::print_records() {
  // An empty value prints all records, whereas the filter button refuses it.
  const RecordFilter filter = 编辑框筛选值->text().isEmpty() ? RecordFilter{} : typed_filter();
  PaymentRecordsPrintWindow print(window_.station(), &window_);
  print.prepare(filter);
  window_.station().dialogs().run_modal(print);
}

// Gives nothing when no row is selected or the row has no id; the callers then return without a
// message.
std::optional<std::string> PaymentRecordsPage::current_voucher() const {
  const int row = 高级表格记录->selected_row();
  if (row < 0 || row >= static_cast<int>(listed_ids_.size())) return std::nullopt;
  // By the line, so a line whose voucher row is missing still has its number.
  return voucher_number_of_line(window_.station().database, listed_ids_[static_cast<std::size_t>(row)]);
}

void PaymentRecordsPage::open_voucher_print() {
  const std::optional<std::string> number = current_voucher();
  if (!number) return;
  VoucherPrintWindow print(window_.station(), &window_);
  // The window is filled before it is shown, and as a local it lives until the modal run returns.
  print.prepare(*number);
  window_.station().dialogs().run_modal(print);
}

void PaymentRecordsPage::open_voucher_delete() {
  const std::optional<std::string> number = current_voucher();
  if (!number) return;
  // The callback lists all records again, so a filter that was in force is dropped;
  // show_payment_page also steps back if the last page has disappeared.
  VoucherDeleteWindow deletion(window_.station(), *number, [this] { show_payment_page({}); }, &window_);
  deletion.load_payment_slip_header();
  deletion.load_payment_slip_details();
  window_.station().dialogs().run_modal(deletion);
}

}  // namespace payments
