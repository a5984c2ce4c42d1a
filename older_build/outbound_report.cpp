#include "older_build/outbound_report.h"

#include <QPushButton>

#include "outbound/windows/outbound_report_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"

namespace older_build {

namespace {

// The height of the group's header and footer when grouped, in the
// template's unit (centimetres).
constexpr double kGroupBandHeight = 0.6;

}  // namespace

const std::vector<std::string>& grouping_items() {
  static const std::vector<std::string> items = {"计划号",   "合同号",   "承运单位", "车号",
                                                 "收货单位", "收货地点", "品名",     "出货仓位"};
  return items;
}

std::string grouping_column(const std::string& item) {
  if (item == "收货地点") return "收货地址";  // the template's field 收货地点 reads 收货地址
  for (const std::string& known : grouping_items())
    if (item == known) return known;
  return {};
}

outbound::StatisticsQuery older_statistics_query(const outbound::StatisticsRequest& request) {
  const outbound::StatisticsPeriod period = outbound::statistics_period(request);
  outbound::StatisticsQuery q;
  q.sql = "select * from 检斤出库单 where 检斤状态=2" + period.condition;
  // The column from the fixed map only, never the text itself.
  if (const std::string column = grouping_column(request.group_field); !column.empty())
    q.sql += " order by " + column + ", id";
  q.parameters = {{"单位名称", request.unit_name},
                  {"名头", period.title},
                  {"报表说明", period.description},
                  {"分组字段", request.group_field}};
  return q;
}

void add_grouping_controls(outbound::OutboundReportWindow& w) {
  ui::CheckBox* 选择框分组 = nullptr;
  ui::ComboBox* 组合框分组 = nullptr;
  ui::place_controls(&w, {
                             {选择框分组, "选择框分组", "分组统计：", 376, 11, 80, 24},
                             {组合框分组, "组合框分组", "", 456, 13, 112, 20},
                         });
  组合框分组->setEditable(false);
  for (const std::string& item : grouping_items()) 组合框分组->add_item(item);
  // A tick never groups by "".
  组合框分组->setCurrentIndex(0);
  QObject::connect(选择框分组, &QCheckBox::clicked, 组合框分组, &QWidget::setEnabled);
  // Connected before the window's own handler: runs first.
  QObject::connect(w.按钮生成报表, &QPushButton::clicked, &w, [&w, 选择框分组, 组合框分组] {
    const std::string field = 选择框分组->isChecked() ? 组合框分组->text_utf8() : std::string();
    w.group_field = field;
    report::Report& report = w.report();
    report.set_field_box_field("fieldbox", field);
    report.set_group_by(0, field);
    const double height = field.empty() ? 0 : kGroupBandHeight;
    report.set_group_header_height(0, height);
    report.set_group_footer_height(0, height);
  });
}

}  // namespace older_build
