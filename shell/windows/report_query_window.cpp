/*
 * Drives the filter row of a query window and the report list it fills. The derived class turns
 * the filter into a request for show_list(), which hands it to the report, refreshes the viewer
 * and ends in shown(), where the derived hook runs and a failed query is told. start_list() has to
 * come first, since it sets the viewer that refreshing and the column dialog use.
 */
#include "shell/windows/report_query_window.h"

#include "platform/text/text.h"
#include "shell/windows/station.h"

namespace shell {

namespace {

// Display option 1: the current row selected as a whole row.
constexpr int kWholeRowSelection = 1;

}  // namespace

ReportQueryWindow::ReportQueryWindow(Station& station, report::Report& report, QWidget* parent)
    : StationWindow(station, parent), report_(report) {}

ReportQueryWindow::~ReportQueryWindow() {
  // The viewer is null when the list was never started. The report outlives this window, so it
  // must not keep it as the parent of its dialogs.
  if (viewer_) viewer_->attach(nullptr);
  report_.set_dialog_parent(nullptr);
}

void ReportQueryWindow::connect_filter(const std::vector<std::string>& kinds,
                                       const std::vector<std::string>& comparisons) {
  日期框1->setDate(text::today());
  日期框2->setDate(text::today());
  for (const std::string& item : kinds) 组合框1->add_item(item);
  for (const std::string& item : comparisons) 组合框2->add_item(item);
  组合框1->setCurrentIndex(0);
  组合框2->setCurrentIndex(0);
  // The change signal is connected only on the next line, so the first state of the two boxes is
  // set by this call.
  show_comparison();
  connect(组合框1, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { show_comparison(); });
  connect(按钮_查询, &QPushButton::clicked, this, [this] { run_filter(); });
  connect(按钮_所有票据, &QPushButton::clicked, this, [this] { show_all_tickets(); });
}

void ReportQueryWindow::show_comparison() {
  const bool column = is_column_filter(组合框1->currentIndex());
  // Only the visibility changes; a value already typed is still there when a column filter is
  // chosen again.
  组合框2->setVisible(column);
  编辑框1->setVisible(column);
}

void ReportQueryWindow::start_list(report::DisplayViewer* viewer) {
  viewer_ = viewer;
  report_.set_dialog_parent(this);
  viewer_->attach(&report_);
  viewer_->set_display_option(kWholeRowSelection);
  viewer_->start();
  shown();
}

void ReportQueryWindow::show_list(const report::Request& query) {
  report_.apply(query);
  refresh_list();
}

void ReportQueryWindow::refresh_list() {
  viewer_->refresh();
  shown();
}

void ReportQueryWindow::show_column_dialog() { viewer_->call("ShowColumnVisibleDlg"); }

void ReportQueryWindow::shown() {
  list_shown();
  tell_query_failure(station(), report_, this);
}

void tell_query_failure(Station& station, const report::Report& report, QWidget* window) {
  // An empty list with no word would read as "no tickets".
  if (!report.query_error().empty())
    station.message("查询失败：" + report.query_error(), window, {}, ui::Icon::Critical);
}

}  // namespace shell
