// The variety page of both builds drawn as the platform draws it (offscreen,
// and a real X server under Xvfb) to PNG files through the render check
// (every text with its glyphs, no caption clipped); and a page of the older
// outbound statistics.
#include <QDir>
#include <QProcess>

#include "formulas/windows/registration.h"
#include "formulas/windows/variety_page.h"
#include "outbound/windows/outbound_report_window.h"
#include "outbound/windows/outbound_ticket_window.h"
#include "older_build/tests/builds_fixture.h"
#include "platform/report/report.h"
#include "platform/text/text.h"
#include "shell/windows/system_settings_window.h"
#include "testing/render_check.h"

namespace older_test {
namespace {

class RenderTest : public BuildsTest {
 protected:
  void check(QWidget& window, const QString& name) { render_check::check_window(window, name, {11, {}}); }
};

TEST_P(RenderTest, TheVarietyPageDrawsEveryCaption) {
  install_templates(folder, older());
  add_variety("01", "玉米", 2, "2.4;2.3;2.2", "收购票据.grf", 3);
  add_variety("02", "大豆", 1, "", "收购票据.grf");
  shell::SystemSettingsWindow window(station, formulas::price_settings_pages());
  show(window);
  // The grab paints only the current page, so the page is chosen and settled before the check.
  window.高级选择夹->setCurrentIndex(shell::SystemSettingsWindow::kVarietiesPage);
  settle();
  check(window, older() ? "variety-page-older" : "variety-page");
}

STATION_FOR_BOTH_BUILDS(RenderTest);

// The older outbound statistics grouped by 品名: its first page and the
// window, as PNG files.
class OutboundPageRenderTest : public RenderTest {};

TEST_P(OutboundPageRenderTest, TheOlderOutboundStatisticsPage) {
  install_templates(folder, true);
  for (int i = 1; i <= 6; ++i)
    execute("INSERT INTO 检斤出库单 (单号, 收货单位, 收货地址, 品名, 日期, 净重, 单价, 金额, 车号, 检斤状态) "
            "VALUES (?, ?, '松江路1号', ?, ?, ?, 2.1, ?, ?, 2)",
            {"CK00" + std::to_string(i), i % 2 ? "东风米业" : "北坡粮贸", i < 4 ? "玉米" : "大豆", at(3, 5, 8 + i),
             10000.0 + i, (10000.0 + i) * 2.1, "黑A" + std::to_string(i)});
  report::Report r;
  station.route_report(r);
  report::Request statistics;
  statistics.template_path = path("表格/出库统计报表.grf");
  statistics.detail = db::Query("select * from 检斤出库单 where 检斤状态=2 order by 品名, id");
  ASSERT_TRUE(r.apply(statistics)) << r.load_error();
  r.set_parameter("单位名称", kUnitName);
  r.set_parameter("名头", "当日出库统计表");
  r.set_parameter("报表说明", "2024-3-5当日报表");
  r.set_parameter("分组字段", "品名");
  ASSERT_TRUE(r.set_field_box_field("fieldbox", "品名"));
  ASSERT_TRUE(r.set_group_by(0, "品名"));
  ASSERT_TRUE(r.set_group_header_height(0, 0.6));
  ASSERT_TRUE(r.set_group_footer_height(0, 0.6));
  const QString pdf = QStringLiteral(STATION_RENDER_DIR "/outbound-older.pdf");
  QDir().mkpath(STATION_RENDER_DIR);
  ASSERT_TRUE(r.export_pdf(pdf.toStdString()));
  // The page as an image, for a look.
  QProcess ppm;
  ppm.start("pdftoppm", {"-png", "-r", "80", "-singlefile", pdf, QStringLiteral(STATION_RENDER_DIR "/outbound-older")});
  ASSERT_TRUE(ppm.waitForFinished(30000));
  EXPECT_EQ(ppm.exitCode(), 0);
  EXPECT_TRUE(QFile::exists(QStringLiteral(STATION_RENDER_DIR "/outbound-older.png")));
}

// The older outbound statistics window, grouped by 品名 and generated.
TEST_P(OutboundPageRenderTest, TheOlderOutboundReportWindow) {
  install_templates(folder, true);
  text::ScopedTestClock clock(at(3, 5, 18));
  for (int i = 1; i <= 6; ++i)
    execute("INSERT INTO 检斤出库单 (单号, 收货单位, 收货地址, 品名, 日期, 净重, 单价, 金额, 车号, 检斤状态) "
            "VALUES (?, ?, '松江路1号', ?, ?, ?, 2.1, ?, ?, 2)",
            {"CK00" + std::to_string(i), i % 2 ? "东风米业" : "北坡粮贸", i % 3 ? "玉米" : "大豆", at(3, 5, 8 + i),
             10000.0 + i, (10000.0 + i) * 2.1, "黑A" + std::to_string(i)});
  outbound::OutboundReportWindow window(station);
  show(window);
  auto* box = find<ui::CheckBox>(&window, "选择框分组");
  auto* combo = find<ui::ComboBox>(&window, "组合框分组");
  ASSERT_TRUE(box && combo);
  click(box);
  ASSERT_GE(select_item(combo, "品名"), 0);
  click(window.按钮生成报表);
  ASSERT_EQ(window.report().query_error(), "");
  settle();
  check(window, "outbound-report-window-older");
}

// The older outbound weighing window while no plate is loaded: the plan
// and variety buttons shown beside no box.
TEST_P(OutboundPageRenderTest, TheOlderOutboundWeighingWindowIdle) {
  // The weighing stub returns an empty text; no plate is entered, so no weight is needed.
  outbound::OutboundTicketWindow window(
      station, [](tickets::WeighingMode, QWidget&, const std::function<void()>&) { return std::string(); });
  show(window);
  EXPECT_TRUE(window.按钮打开计划->isVisible());
  EXPECT_TRUE(window.按钮打开品名->isVisible());
  check(window, "outbound-weighing-older-idle");
}

INSTANTIATE_TEST_SUITE_P(OlderFile, OutboundPageRenderTest, ::testing::Values(harness::Build::Older),
                         harness::build_test_name);

}  // namespace
}  // namespace older_test
