// The purchase reports in both builds: the query each build builds, the
// reports of its own template on its own data file, a stored query without
// grade and moisture, and the same tickets reported by the older build on
// its file and by station on the upgraded copy.
#include <QTemporaryDir>

#include <filesystem>
#include <map>

#include "older_build/tests/builds_fixture.h"
#include "payments/purchase_report.h"
#include "payments/windows/purchase_report_window.h"
#include "payments/windows/query_group.h"
#include "platform/report/display_viewer.h"
#include "platform/report/tests/support.h"
#include "platform/text/text.h"

namespace older_test {
namespace {

namespace fs = std::filesystem;
using payments::PurchaseReportKind;
using payments::PurchaseReportWindow;

// What a report shows: its column titles and its rows.
struct Shown {
  std::vector<std::string> titles;
  Rows rows;
};

Shown shown(const report::DisplayViewer* viewer) {
  Shown s{viewer->visible_titles(), {}};
  for (int r = 0; r < viewer->row_count(); ++r) s.rows.push_back(viewer->row_texts(r));
  return s;
}

// The tickets of the report day 2024-3-5 and around it, in the columns
// both schemas have; 卸车费 is a parameter of the station.
class PurchaseReportsTest : public BuildsTest {
 protected:
  void SetUp() override {
    BuildsTest::SetUp();
    if (HasFatalFailure()) return;
    install_templates(folder, older());
    seed_tickets();
    payments::query_group(station).purchase_report.set_print_output_file(pdf());
  }

  void seed_tickets() {
    add_parameter_name("1", "等级", true);
    add_parameter_name("2", "水分", true);
    add_parameter_name("11", "水分扣量", false);
    add_parameter_name("13", "卸车费", false);
    add_variety("01", "玉米", 1, "");
    add_variety("02", "大豆", 1, "");
    add_variety("03", "农'家", 1, "");
    ticket("J1", at(3, 5, 8), "玉米", 1, 14, 10000, 20000);
    ticket("J2", at(3, 5, 9), "玉米", 1, 14, 8000, 16000);
    ticket("J3", at(3, 5, 10), "玉米", 2, 15, 6000, 11000);
    ticket("J4", at(3, 5, 23, 59), "大豆", 1, 13, 5000, 22000);
    ticket("J5", at(3, 5, 11), "大豆", 1, 13, 7000, 30000, false);  // no tare yet
    ticket("J6", at(3, 5, 12), "农'家", 3, 16, 1000, 1500);
    ticket("J7", at(3, 4, 23, 59), "玉米", 1, 14, 2000, 4000);
    ticket("J8", at(3, 6, 0, 0), "大豆", 1, 13, 3000, 13000);
  }

  void ticket(const std::string& no, const QDateTime& when, const std::string& variety, double grade,
              double moisture, double net, double amount, bool tare_done = true) {
    execute("INSERT INTO 收购数据表 (检质证号, 日期, 品名, 姓名, 毛重, 皮重, 掺杂扣量, 净重, 扣后净重, 金额, 余额, "
            "毛检完成, 皮检完成, 检斤员) VALUES (?, ?, ?, '售粮人', ?, 5000, 5, ?, ?, ?, ?, TRUE, ?, ?)",
            {no, when, variety, net + 5000, net, net - 5 - net * 0.01, amount, amount, tare_done, kOperatorName});
    for (const auto& [name, value] : std::vector<std::pair<const char*, double>>{
             {"等级", grade}, {"水分", moisture}, {"水分扣量", net * 0.01}, {"卸车费", 5}})
      execute("INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) VALUES (?, ?, ?, ?)",
              {no, name, value, std::string(name) == "等级" || std::string(name) == "水分"});
  }

  std::string pdf() const { return path("报表.pdf"); }

  text::ScopedTestClock clock{at(3, 5, 18)};
};

TEST_P(PurchaseReportsTest, EachBuildBuildsItsQuery) {
  const QDate d(2024, 3, 5);
  struct Case {
    PurchaseReportKind kind;
    std::optional<std::string> variety;
    const char* older;
  };
  const std::string older_select =
      "SELECT count(*) as zs,a.品名, a.等级, a.水分, Sum(a.掺杂扣量) AS 掺杂扣量, Sum(a.净重) AS 净重,"
      "Sum(a.水分扣量) AS 水分扣量,Sum(a.扣后净重) AS 扣后净重, Sum(a.金额) AS 金额 FROM 查询_收购数据 AS a where ";
  const std::vector<Case> cases = {
      {PurchaseReportKind::Daily, std::nullopt,
       "datediff('d',a.日期,#2024-3-5#)=0 and 皮检完成=TRUE  GROUP BY a.品名, a.等级, a.水分; "},
      {PurchaseReportKind::Daily, std::string("玉米"),
       "a.品名=? and datediff('d',a.日期,#2024-3-5#)=0 and 皮检完成=TRUE  GROUP BY a.品名, a.等级, a.水分; "},
      {PurchaseReportKind::Summary, std::nullopt,
       "datediff('d',a.日期,#2024-3-5#)>=0 and 皮检完成=TRUE  GROUP BY a.品名, a.等级, a.水分; "},
      {PurchaseReportKind::Summary, std::string("农'家"),
       "a.品名=? and datediff('d',a.日期,#2024-3-5#)>=0 and 皮检完成=TRUE  GROUP BY a.品名, a.等级, a.水分; "},
  };
  const payments::PurchaseReportQuery& seam = station.variants.get<payments::PurchaseReportQuery>();
  for (const Case& c : cases) {
    const db::Query query = seam.build(station.database, c.kind, d, c.variety);
    const std::string& sql = query.sql;
    // The variety is bound, as it was chosen.
    EXPECT_EQ(query.params, c.variety ? db::Params{*c.variety} : db::Params{});
    if (older()) {
      EXPECT_EQ(sql, older_select + c.older);
    } else {
      // The newer build's probes find 卸车费 and sum 粮食价款.
      EXPECT_EQ(query, payments::purchase_report_query(station.database, c.kind, d, c.variety));
      EXPECT_NE(sql.find("Sum(a.卸车费) as 卸车费"), std::string::npos);
      EXPECT_NE(sql.find("Sum(a.粮食价款) as 粮食价款"), std::string::npos);
    }
  }
}

TEST_P(PurchaseReportsTest, TheDailyAndTheSummaryReportOfTheBuildsTemplate) {
  PurchaseReportWindow w(station);
  show(w);
  click(w.按钮_生成报表);
  const Shown daily = shown(w.查询显示器1);
  std::vector<std::string> titles = {"品名", "等级", "水分", "票数", "掺杂扣量", "净重", "水分扣量", "扣后净重"};
  if (!older()) titles.push_back("卸车费");
  titles.push_back("金额");
  if (!older()) titles.push_back("粮食价款");
  EXPECT_EQ(daily.titles, titles);
  // Without 卸车费 and 粮食价款 the older rows are the newer ones.
  const Rows older_rows = {{"农'家", "3", "16", "1", "5", "1000", "10", "985", "1500.00"},
                           {"大豆", "1", "13", "1", "5", "5000", "50", "4945", "22000.00"},
                           {"玉米", "1", "14", "2", "10", "18000", "180", "17810", "36000.00"},
                           {"玉米", "2", "15", "1", "5", "6000", "60", "5935", "11000.00"},
                           {"合计", "", "", "5", "25", "30000", "300", "29675", "70500.00"}};
  const Rows newer_rows = {{"农'家", "3", "16", "1", "5", "1000", "10", "985", "5.00", "1500.00", ""},
                           {"大豆", "1", "13", "1", "5", "5000", "50", "4945", "5.00", "22000.00", ""},
                           {"玉米", "1", "14", "2", "10", "18000", "180", "17810", "10.00", "36000.00", ""},
                           {"玉米", "2", "15", "1", "5", "6000", "60", "5935", "5.00", "11000.00", ""},
                           {"合计", "", "", "5", "25", "30000", "300", "29675", "25.00", "70500.00", "0.00"}};
  EXPECT_EQ(daily.rows, older() ? older_rows : newer_rows);

  select_item(w.组合框品种, "玉米");
  click(w.按钮_汇总报表);
  const Shown summary = shown(w.查询显示器1);
  ASSERT_EQ(summary.rows.size(), 3u);
  EXPECT_EQ(summary.rows[0][3], "3") << "J7 of the day before counts";
  EXPECT_EQ(summary.rows[0][5], "20000");

  dialogs.expect_window("打印对话框", [](QDialog& d) { d.accept(); });
  click(w.按钮_日报表打印);
  const std::vector<std::string> lines = report_test::pdf_lines(pdf());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Quillane汇总报表");
  EXPECT_EQ(lines[1], "汇总至2024年3月5日");
  EXPECT_EQ(lines[2], older() ? "品名 等级 水分 票数 掺杂扣量 净重 水分扣量 扣后净重 金额"
                              : "品名 等级 水分 票数 掺杂扣量 净重 水分扣量 扣后净重 卸车费 金额 粮食价款");
  EXPECT_NE(report_test::find_line(lines, older() ? "玉米 1 14 3 15 20000 200 19785 40000.00"
                                                  : "玉米 1 14 3 15 20000 200 19785 15.00 40000.00"),
            -1);
}

TEST_P(PurchaseReportsTest, AStoredQueryWithoutGradeAndMoisture) {
  execute("DELETE FROM 收购数据扩展表 WHERE 参数名 IN ('等级', '水分')");
  execute("DELETE FROM 参数名表 WHERE 参数名 IN ('等级', '水分')");
  PurchaseReportWindow w(station);
  show(w);
  if (older()) {
    // The fixed query names them: both reports fail and say why.
    dialogs.expect_message("查询失败：no such column: a.等级").title("").icon(ui::Icon::Critical);
    click(w.按钮_生成报表);
    EXPECT_EQ(w.查询显示器1->row_count(), 0);
    dialogs.expect_message("查询失败：no such column: a.等级").title("").icon(ui::Icon::Critical);
    click(w.按钮_汇总报表);
    EXPECT_EQ(w.查询显示器1->row_count(), 0);
  } else {
    // The newer build leaves them out: one row per variety.
    click(w.按钮_生成报表);
    const Shown daily = shown(w.查询显示器1);
    ASSERT_EQ(daily.rows.size(), 4u);
    EXPECT_EQ(daily.rows[2][0], "玉米");
    EXPECT_EQ(daily.rows[2][3], "3");
  }
}

STATION_FOR_BOTH_BUILDS(PurchaseReportsTest);

// ---- the same tickets in both builds ----------------------------------------------------

// The older build's reports on its file, and station's on the upgraded copy.
class ReportsAcrossTheUpgradeTest : public PurchaseReportsTest {};

// Per (品名, 等级, 水分): the cells of the named columns.
std::map<std::vector<std::string>, std::vector<std::string>> by_group(const Shown& s,
                                                                      const std::vector<std::string>& columns) {
  auto index = [&](const std::string& title) {
    return static_cast<std::size_t>(std::find(s.titles.begin(), s.titles.end(), title) - s.titles.begin());
  };
  std::map<std::vector<std::string>, std::vector<std::string>> out;
  for (const auto& row : s.rows) {
    std::vector<std::string> key = {row[index("品名")], row[index("等级")], row[index("水分")]};
    std::vector<std::string> cells;
    for (const std::string& c : columns) cells.push_back(index(c) < row.size() ? row[index(c)] : "(none)");
    out[key] = cells;
  }
  return out;
}

TEST_P(ReportsAcrossTheUpgradeTest, TheSameCountsAndSumsPerVarietyGradeAndMoisture) {
  const std::vector<std::string> shared = {"票数", "掺杂扣量", "净重", "水分扣量", "扣后净重", "金额"};
  auto run_both = [&]() {
    std::vector<Shown> reports;
    PurchaseReportWindow w(station);
    show(w);
    click(w.按钮_生成报表);
    reports.push_back(shown(w.查询显示器1));
    click(w.按钮_汇总报表);
    reports.push_back(shown(w.查询显示器1));
    return reports;
  };
  const std::vector<Shown> older_reports = run_both();

  // The copy in a station folder, upgraded, opened by station.
  QTemporaryDir station_folder;
  ASSERT_TRUE(station_folder.isValid());
  const std::string copy = station_folder.path().toStdString() + "/sgdat.dat";
  station.database.close();
  fs::copy_file(path("sgdat.dat"), copy);
  // No config.ini in either folder: both take the default data-file password.
  install_templates(station_folder.path().toStdString(), false);
  station.program_folder = station_folder.path().toStdString();
  station.variants = shell::Variants();
  upgrade();
  const std::vector<Shown> newer_reports = run_both();

  for (std::size_t r = 0; r < 2; ++r) {
    SCOPED_TRACE(r == 0 ? "daily" : "summary");
    EXPECT_EQ(by_group(older_reports[r], shared), by_group(newer_reports[r], shared));
    EXPECT_EQ(older_reports[r].rows.size(), newer_reports[r].rows.size());
    for (const char* only_newer : {"卸车费", "粮食价款"}) {
      EXPECT_EQ(std::count(older_reports[r].titles.begin(), older_reports[r].titles.end(), only_newer), 0);
      EXPECT_EQ(std::count(newer_reports[r].titles.begin(), newer_reports[r].titles.end(), only_newer), 1);
    }
  }
  // station sums 卸车费; the older tickets have no 粮食价款.
  EXPECT_EQ(by_group(newer_reports[0], {"卸车费", "粮食价款"}).at({"玉米", "1", "14"}),
            (std::vector<std::string>{"10.00", ""}));
  station.database.close();
}

// Starts as the older build on its file; moves to station on the copy.
INSTANTIATE_TEST_SUITE_P(OlderThenStation, ReportsAcrossTheUpgradeTest, ::testing::Values(harness::Build::Older),
                         harness::build_test_name);

}  // namespace
}  // namespace older_test
