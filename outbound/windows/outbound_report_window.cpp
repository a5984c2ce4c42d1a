/*
 * Lets the operator choose a day or a period, builds the statistics query for it and shows the
 * result in a viewer. The report belongs to the station's report group and outlives the window, so
 * the constructor attaches viewer and dialog parent to it and the destructor takes them off again.
 * The selected mode button is the only record of the mode: select_mode changes it and generate
 * reads its tag.
 */
#include "outbound/windows/outbound_report_window.h"

#include "outbound/report_queries.h"
#include "outbound/windows/outbound_report_group.h"
#include "platform/text/text.h"
#include "shell/windows/main_window.h"
#include "shell/windows/report_query_window.h"
#include "shell/windows/station.h"

namespace outbound {

OutboundReportWindow::OutboundReportWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent), report_(outbound_report_group(station).outbound_statistics_report) {
  setObjectName("OutboundReportWindow");
  setWindowTitle("出库统计报表窗口");
  set_design_size(kWidth, kHeight);
  const shell::ScreenPoint at = shell::center_in_main_window(station, kWidth, kHeight);
  move(at.left, at.top);

  place_controls({
      {外形框边框, "外形框边框", "", 9, 6, 102, 37},
      {超级按钮当日, "超级按钮当日", "当日报表", 10, 8, 100, 33},  // selected: 1 pixel taller
      {超级按钮汇总, "超级按钮汇总", "汇总报表", 116, 8, 100, 32},
      {标签2, "标签2", "日期选择：", 12, 51, 74, 22},
      {日期框1, "日期框1", "", 88, 48, 130, 26},
      {选择框起始日期, "选择框起始日期", "起始日期：", 236, 49, 92, 24},
      {日期框2, "日期框2", "", 330, 48, 130, 26},
      {按钮生成报表, "按钮生成报表", "生成报表", 600, 10, 90, 30},
      {按钮打印报表, "按钮打印报表", "打印报表", 700, 10, 90, 30},
      {查询显示器1, "查询显示器1", "", 0, 80, 800, 504},
  });
  外形框边框->setFrameStyle(QFrame::Box | QFrame::Plain);
  外形框边框->lower();
  超级按钮当日->tag = kDayMode;
  超级按钮汇总->tag = kPeriodMode;
  // select_mode resizes the old button through this pointer, so it must be set before the first
  // click. The layout above already gives this button its extra pixel, 33 against 32.
  mode_button_ = 超级按钮当日;
  日期框1->setDate(text::today());
  // The period starts by default on the first day of the current month.
  日期框2->setDate(QDate(text::today().year(), text::today().month(), 1));
  日期框2->setEnabled(false);
  选择框起始日期->setVisible(false);
  日期框2->setVisible(false);

  report::Request opening;
  opening.template_path = station.path("表格/出库统计报表.grf");
  report_.apply(opening);
  report_.set_dialog_parent(this);
  查询显示器1->attach(&report_);  // not started: the viewer stays empty

  const OutboundReportVariant& variant = station.variants.get<OutboundReportVariant>();
  if (variant.on_created) variant.on_created(*this);

  // The caption and the start date controls are switched here and not in select_mode, so a direct
  // call of select_mode leaves them as they were.
  connect(超级按钮当日, &QPushButton::clicked, this, [this] {
    select_mode(超级按钮当日);
    标签2->setText("日期选择：");
    选择框起始日期->setVisible(false);
    日期框2->setVisible(false);
  });
  connect(超级按钮汇总, &QPushButton::clicked, this, [this] {
    select_mode(超级按钮汇总);
    标签2->setText("截止日期：");
    选择框起始日期->setVisible(true);
    日期框2->setVisible(true);
  });
  connect(选择框起始日期, &QCheckBox::toggled, 日期框2, &QWidget::setEnabled);
  connect(按钮生成报表, &QPushButton::clicked, this, [this] { generate(); });
  connect(按钮打印报表, &QPushButton::clicked, this, [this] { print_report(); });
}

OutboundReportWindow::~OutboundReportWindow() {
  // The report lives on after this window, so it must not keep pointing to a viewer or a dialog
  // parent that is about to be destroyed.
  查询显示器1->attach(nullptr);
  report_.set_dialog_parent(nullptr);
}

void OutboundReportWindow::select_mode(ui::Button* button) {
  // The selected button stands 1 pixel taller inside the frame; a click on
  // it again leaves both as they are.
  mode_button_->resize(mode_button_->width(), mode_button_->height() - 1);
  // The old button shrinks before the new one grows, so a second click on the same button goes 33,
  // 32, 33.
  mode_button_ = button;
  button->resize(button->width(), button->height() + 1);
  // The frame keeps one pixel to the left of the button: 9 for the button at 10, 115 for the one
  // at 116.
  外形框边框->move(button->x() - 1, 外形框边框->y());
  if (station().variants.get<OutboundReportVariant>().mode_switch_empties_report) {
    report::Request empty;
    empty.detail = db::Query();
    report_.apply(empty);
    查询显示器1->refresh();
  }
}

// The start date and its tick are passed in day mode too, where their controls are hidden; the
// mode decides what the generation makes of them.
void OutboundReportWindow::generate() {
  StatisticsRequest request;
  request.mode = mode_button_->tag;
  request.end_date = 日期框1->date();
  request.start_ticked = 选择框起始日期->isChecked();
  request.start_date = 日期框2->date();
  request.unit_name = station().own_unit_name;
  request.group_field = group_field;
  const StatisticsQuery query = station().variants.get<StatisticsGeneration>().build(request);
  report::Request statistics;
  statistics.detail = db::Query(query.sql);
  // Set whether the template has them or not (a missing one does nothing).
  statistics.parameters = query.parameters;
  report_.apply(statistics);
  // The constructor attached the viewer without starting it, so this is where it first starts.
  查询显示器1->start();
  查询显示器1->refresh();
  shell::tell_query_failure(station(), report_, this);
}

// Previews what report_ holds now. Dates changed since the last generate have no effect here.
void OutboundReportWindow::print_report() { report_.print_preview(true); }

}  // namespace outbound
