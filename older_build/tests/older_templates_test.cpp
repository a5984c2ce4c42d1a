// The older build's templates: the daily report is the newer one without
// 卸车费 and 粮食价款, and the outbound statistics list the completed tickets
// of a real data file row by row, grouped as the program sets it at run time.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "older_build/tests/builds_fixture.h"
#include "platform/report/report.h"
#include "platform/report/tests/support.h"

namespace older_test {
namespace {

// Tests the older build's template files in two ways: the daily report by comparing its JSON with
// the newer file once two fields are taken out, and the outbound statistics by printing them from
// a seeded data file. For the second, SetUp adds the tickets and loads the template; each test
// then calls group_by, which sets the query and the grouping, and after it printed, which returns
// the lines of the PDF.
QJsonObject json_of(const std::string& path) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(report_test::Files::read(path))).object();
}

TEST(OlderDailyReport, IsTheNewerOneWithoutUnloadingFeeAndGrainPayment) {
  QJsonObject newer = json_of(STATION_FILES_DIR "/表格/日报表.grf");
  const QJsonObject older = json_of(STATION_OLDER_FILES_DIR "/表格/日报表.grf");
  // Text that doesn't parse comes back from json_of as an empty object, so the test stops here
  // with nothing to compare.
  ASSERT_FALSE(newer.isEmpty());
  auto without = [](QJsonArray items, const char* key) {
    QJsonArray kept;
    for (const QJsonValue& v : items) {
      // An item without the key gives an empty name and is kept; the order of the kept items
      // doesn't change.
      const QString name = v.toObject().value(key).toString();
      if (name != "卸车费" && name != "粮食价款") kept.append(v);
    }
    return kept;
  };
  // toObject returns a copy, so the edited detail and footer have to be written back into the
  // newer object.
  QJsonObject detail = newer["detail"].toObject();
  detail["columns"] = without(detail["columns"].toArray(), "name");
  newer["detail"] = detail;
  QJsonObject footer = newer["report_footer"].toObject();
  // Footer controls name their field under "column", where the detail columns use "name".
  footer["controls"] = without(footer["controls"].toArray(), "column");
  newer["report_footer"] = footer;
  newer.remove("comment");
  QJsonObject older_plain = older;
  older_plain.remove("comment");
  // Apart from the comment, all else must match, including the order in arrays, so a change to one
  // daily template has to be made in the other.
  EXPECT_EQ(older_plain, newer);
}

// Completed outbound tickets (and one weighed once) in the data file.
class OlderOutboundTemplateTest : public BuildsTest {
 protected:
  void SetUp() override {
    BuildsTest::SetUp();
    if (HasFatalFailure()) return;
    install_templates(folder, true);
    ticket("CK001", "黑A1", "东风米业", "松江路1号", "玉米", 20000, 2.1, 2);
    ticket("CK002", "黑A2", "东风米业", "松江路1号", "大豆", 10000, 4.25, 2);
    ticket("CK003", "黑A3", "北坡粮贸", "红旗街8号", "玉米", 15000, 2.1, 2);
    ticket("CK004", "黑A4", "北坡粮贸", "红旗街8号", "玉米", 0, 0, 1);  // weighed once
    station.route_report(report);
    // This request carries only the template; the detail query comes later from group_by.
    report::Request opening;
    opening.template_path = path("表格/出库统计报表.grf");
    ASSERT_TRUE(report.apply(opening)) << report.load_error();
    report.set_print_output_file(path("出库统计.pdf"));
    report.set_parameter("单位名称", kUnitName);
    report.set_parameter("名头", "出库汇总统计表");
    report.set_parameter("报表说明", "截止到2024-3-5汇总报表");
  }

  // The tare is fixed at 10000 and the other figures follow from the net: CK002 gets a gross of
  // 20000 and an amount of 10000 × 4.25 = 42500. All tickets share one date and time.
  void ticket(const std::string& no, const std::string& plate, const std::string& consignee,
              const std::string& address, const std::string& variety, double net, double price, int state) {
    execute("INSERT INTO 检斤出库单 (单号, 计划号, 收货单位, 收货地址, 品名, 日期, 皮重, 毛重, 净重, 单价, 金额, 车号, "
            "检斤状态) VALUES (?, 'JH0001', ?, ?, ?, ?, 10000, ?, ?, ?, ?, ?, ?)",
            {no, consignee, address, variety, at(3, 5, 9), 10000 + net, net, price, net * price, plate, state});
  }

  // The grouping the program sets: by `field`, or none for "".
  void group_by(const std::string& field, const std::string& order) {
    report::Request rows;
    // The order text is joined straight to the condition, so it must begin with a space. State 2
    // leaves out CK004.
    rows.detail = db::Query("select * from 检斤出库单 where 检斤状态=2" + order);
    report.apply(rows);
    ASSERT_TRUE(report.set_field_box_field("fieldbox", field));
    report.set_parameter("分组字段", field);
    ASSERT_TRUE(report.set_group_by(0, field));
    // With no field both bands get height 0, which leaves the plain list.
    ASSERT_TRUE(report.set_group_header_height(0, field.empty() ? 0 : 0.6));
    ASSERT_TRUE(report.set_group_footer_height(0, field.empty() ? 0 : 0.6));
  }

  std::vector<std::string> printed() {
    EXPECT_TRUE(report.print(false));
    // A failed query is reported here and not mistaken for an empty report.
    EXPECT_EQ(report.query_error(), "");
    return report_test::pdf_lines(path("出库统计.pdf"));
  }

  report::Report report;
};

TEST_P(OlderOutboundTemplateTest, TheCompletedTicketsRowByRowWithoutGroups) {
  // SetUp and group_by give these parameters their values, so the template has to declare them.
  for (const char* name : {"单位名称", "名头", "报表说明", "分组字段"}) EXPECT_TRUE(report.has_parameter(name)) << name;
  group_by("", " order by id");
  EXPECT_EQ(printed(), (std::vector<std::string>{
                           "测试粮库出库汇总统计表",
                           "截止到2024-3-5汇总报表",
                           "单号 日期 车号 收货单位 品名 净重 单价 金额",
                           "CK001 2024-03-05 黑A1 东风米业 玉米 20000 2.1000 42000.00",
                           "CK002 2024-03-05 黑A2 东风米业 大豆 10000 4.2500 42500.00",
                           "CK003 2024-03-05 黑A3 北坡粮贸 玉米 15000 2.1000 31500.00",
                           "合计 共3车 45000 116000.00",
                           "第1页 共1页"}));
}

TEST_P(OlderOutboundTemplateTest, GroupedByVarietyWithCountsAndSums) {
  // Sorting by the grouping field first brings CK001 and CK003 together, though CK002 lies between
  // them in the file.
  group_by("品名", " order by 品名, id");
  const std::vector<std::string> lines = printed();
  // Drops the title, the date line and the column titles at the top, and the page line at the end.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end() - 1),
            (std::vector<std::string>{"品名：大豆",
                                      "CK002 2024-03-05 黑A2 东风米业 大豆 10000 4.2500 42500.00",
                                      "小计 共1车 10000 42500.00",
                                      "品名：玉米",
                                      "CK001 2024-03-05 黑A1 东风米业 玉米 20000 2.1000 42000.00",
                                      "CK003 2024-03-05 黑A3 北坡粮贸 玉米 15000 2.1000 31500.00",
                                      "小计 共2车 35000 73500.00",
                                      "合计 共3车 45000 116000.00"}));
}

TEST_P(OlderOutboundTemplateTest, TheDeliveryPlaceIsTheFieldOfTheAddress) {
  // 收货地点 is no column of 检斤出库单: the template's field names 收货地址.
  group_by("收货地点", " order by 收货地址, id");
  const std::vector<std::string> lines = printed();
  EXPECT_NE(report_test::find_line(lines, "收货地点：松江路1号"), -1);
  EXPECT_NE(report_test::find_line(lines, "收货地点：红旗街8号"), -1);
  // 松江路1号 has CK001 and CK002: 20000 + 10000 net and 42000 + 42500 in amount.
  EXPECT_NE(report_test::find_line(lines, "小计 共2车 30000 84500.00"), -1);
}

// The template is the older build's; its data file is too.
INSTANTIATE_TEST_SUITE_P(OlderFile, OlderOutboundTemplateTest, ::testing::Values(harness::Build::Older),
                         harness::build_test_name);

}  // namespace
}  // namespace older_test
