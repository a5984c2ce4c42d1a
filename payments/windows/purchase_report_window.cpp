#include "payments/windows/purchase_report_window.h"

#include "formulas/tables.h"
#include "payments/windows/query_group.h"
#include "platform/text/text.h"
#include "shell/windows/report_query_window.h"
#include "shell/windows/station.h"

namespace payments {

PurchaseReportWindow::PurchaseReportWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent), report_(query_group(station).purchase_report) {
  setObjectName("PurchaseReportWindow");
  setWindowTitle("Quillane报表");
  set_design_size(kDesignWidth, kDesignHeight);
  place_controls({
      ui::ControlRow::caption("日期", 8, 11, 32),
      {日期框1, "日期框1", "", 40, 8, 132, 26},
      ui::ControlRow::caption("品种", 184, 11, 32),
      {组合框品种, "组合框品种", "", 216, 8, 120, 26},
      {按钮_生成报表, "按钮_生成报表", "生成日报表", 346, 6, 86, 30},
      {按钮_汇总报表, "按钮_汇总报表", "汇总报表", 436, 6, 80, 30},
      {按钮_日报表打印预览, "按钮_日报表打印预览", "打印预览", 520, 6, 80, 30},
      {按钮_日报表打印, "按钮_日报表打印", "打印", 604, 6, 70, 30},
      {查询显示器1, "查询显示器1", "", 0, 40, 680, 544},
  });
  日期框1->setDate(text::today());

  connect(按钮_生成报表, &QPushButton::clicked, this, [this] {
    // The daily report takes all varieties by the combo's text.
    const std::string variety = 组合框品种->text_utf8();
    make_report(PurchaseReportKind::Daily, variety == kAllVarieties ? std::nullopt : std::make_optional(variety));
  });
  connect(按钮_汇总报表, &QPushButton::clicked, this, [this] {
    // The summary report by the selected index.
    make_report(PurchaseReportKind::Summary,
                组合框品种->currentIndex() == 0 ? std::nullopt : std::make_optional(组合框品种->text_utf8()));
  });
  connect(按钮_日报表打印预览, &QPushButton::clicked, this, [this] { report_.print_preview(false); });
  connect(按钮_日报表打印, &QPushButton::clicked, this, [this] { report_.print(true); });

  // At open the template's own query shows.
  report::Request opening;
  opening.template_path = station.path("表格/日报表.grf");
  report_.apply(opening);
  report_.set_dialog_parent(this);
  fill_varieties();
  查询显示器1->attach(&report_);
  查询显示器1->start();
}

// The report stays in the QueryGroup when the window goes, so the viewer has to let go of it here.
PurchaseReportWindow::~PurchaseReportWindow() { 查询显示器1->attach(nullptr); }

void PurchaseReportWindow::fill_varieties() {
  组合框品种->clear();
  // Must stay at index 0: the summary button takes that index as all varieties, while the daily
  // button compares the text.
  组合框品种->add_item(kAllVarieties);
  for (const formulas::tables::VarietyKey& v : formulas::tables::list_varieties_unsorted(station().database))
    组合框品种->add_item(v.name);
  组合框品种->setCurrentIndex(0);
}

void PurchaseReportWindow::make_report(PurchaseReportKind kind, const std::optional<std::string>& variety) {
  const QDate date = 日期框1->date();
  report::Request purchase;
  purchase.detail = station().variants.get<PurchaseReportQuery>().build(station().database, kind, date, variety);
  purchase.texts = {{"staticbox1", purchase_report_title(kind)}, {"staticbox2", purchase_report_date_line(kind, date)}};
  report_.apply(purchase);
  查询显示器1->refresh();
  shell::tell_query_failure(station(), report_, this);
}

}  // namespace payments
