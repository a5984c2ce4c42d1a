// Page "记录" of PaymentsWindow: the stored voucher lines with their
// vouchers, 14 a page, the total paid, a filter on one field, the paging
// links, the records print, and the ways to a voucher's print (double-click)
// and to its deletion (the pop-up menu "删除付款").
#pragma once

#include <string>
#include <vector>

#include "payments/payment_tables.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

namespace payments {

class PaymentsWindow;

class PaymentRecordsPage {
 public:
  // Columns of the records grid 高级表格记录.
  enum Column { kPosition = 0, kVoucherNo = 1, kPaid = 9, kTicket = 11 };

  PaymentRecordsPage(PaymentsWindow& window, QWidget& page);

  // Lists page payment_page of the records the filter keeps (held to the
  // pages there are), with the count, the total and the page label.
  void show_payment_page(const RecordFilter& filter);

  void filter_records();  // 按钮筛选
  void list_all();        // 按钮_全部记录
  void print_records();   // 按钮打印
  void first_page();
  void previous_page();
  void next_page();
  void last_page();
  void go_to_page();
  void open_voucher_print();
  void open_voucher_delete();

  // The filter of the three filter controls.
  RecordFilter typed_filter() const;
  // 付款明细.ID of each listed row.
  const std::vector<long long>& listed_ids() const { return listed_ids_; }

  long long payment_page = 1;
  long long payment_page_count = 0;

  ui::ComboBox* 组合框筛选字段;
  ui::ComboBox* 组合框筛选操作符;
  ui::EditBox* 编辑框筛选值;
  ui::Button* 按钮筛选;
  ui::Button* 按钮_全部记录;
  ui::Button* 按钮打印;
  ui::Grid* 高级表格记录;
  ui::LinkLabel* 超级链接框首页;
  ui::LinkLabel* 超级链接框前页;
  ui::LinkLabel* 超级链接框后页;
  ui::LinkLabel* 超级链接框尾页;
  ui::EditBox* 编辑框页;
  ui::LinkLabel* 超级链接框转到;
  ui::Label* 标签页码;
  ui::Label* 标签付款合计;
  ui::PopupMenu* del;

 private:
  // A link's move: the new page from `rule` and the pages of all records
  // (nothing when it gives none), then all records listed.
  template <class Rule>
  void move_page(Rule rule);
  // The voucher number of the current row's line; nullopt for none.
  std::optional<std::string> current_voucher() const;
  void message(const std::string& text, ui::Icon icon = ui::Icon::None);

  PaymentsWindow& window_;
  // Counts each filter's records once while the data file is unchanged.
  PaymentRecords listing_;
  std::vector<long long> listed_ids_;
};

}  // namespace payments
