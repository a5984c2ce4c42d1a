// The run's context: the subsystems' groups of state and the build's
// variation points.
#include "shell/windows/station.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QTemporaryDir>

#include "older_build/variants.h"
#include "platform/db/setup.h"
#include "platform/report/report.h"
#include "shell/variants.h"
#include "shell/windows/data_file_session.h"

namespace {

// A group built from the station it belongs to. made is shared by all objects of the type, so the
// test sets it to 0 first and then reads it as the number of constructions.
struct Counted {
  explicit Counted(shell::Station& s) : station(&s) { ++made; }
  shell::Station* station;
  std::string text;
  static inline int made = 0;
};

// A group with no constructor taking a Station: group() has to make it from its defaults, which
// the value 7 shows.
struct Plain {
  int value = 7;
};

TEST(StationGroups, EachGroupIsMadeOnceOnFirstUseAndKnowsItsStation) {
  Counted::made = 0;
  shell::Station station;
  EXPECT_EQ(Counted::made, 0);
  Counted& first = station.group<Counted>();
  first.text = "kept";
  EXPECT_EQ(first.station, &station);
  // Comparing addresses, not contents, shows that a later call hands back the same object, so a
  // reference taken once stays usable.
  EXPECT_EQ(&station.group<Counted>(), &first);
  EXPECT_EQ(station.group<Counted>().text, "kept");
  EXPECT_EQ(Counted::made, 1);
  EXPECT_EQ(station.group<Plain>().value, 7);

  // Groups belong to one station: the second makes its own Counted, whose text is empty although
  // the first holds "kept".
  shell::Station other;
  EXPECT_NE(&other.group<Counted>(), &first);
  EXPECT_EQ(other.group<Counted>().text, "");
}

struct Proposal {
  std::string rule = "newer";
};

TEST(Variants, ASeamIsItsDefaultUntilABuildSetsIt) {
  shell::Variants newer;
  EXPECT_EQ(newer.get<Proposal>().rule, "newer");
  EXPECT_TRUE(newer.get<shell::SchemaFact>().newer_columns);

  shell::Variants varied;
  varied.set(Proposal{"older"});
  EXPECT_EQ(varied.get<Proposal>().rule, "older");
  // The copy takes the map of shared pointers, so it finds the value set before the copying. newer
  // has its own empty map and still answers with the default.
  shell::Variants copy = varied;
  EXPECT_EQ(copy.get<Proposal>().rule, "older");
  EXPECT_EQ(newer.get<Proposal>().rule, "newer");
}

TEST(Variants, TheOlderBuildWorksWithoutTheNewerColumns) {
  const shell::Variants older = older_build::variants();
  EXPECT_EQ(older.build_name, "station_older");
  EXPECT_FALSE(older.get<shell::SchemaFact>().newer_columns);
}

// A fresh data file of that unit in `folder`.
void make_data_file(const std::string& folder, const std::string& password, const std::string& unit) {
  std::filesystem::create_directories(folder);
  db::NewDataFile fresh;
  fresh.unit_name = unit;
  fresh.operator_name = "张三";
  fresh.operator_password = "1";
  fresh.data_password = password;
  std::string error;
  ASSERT_TRUE(db::create_data_file(folder + "/sgdat.dat", fresh, &error)) << error;
}

// A station on a fresh data file in `folder`, its data connection open.
void open_station(shell::Station& station, const std::string& folder, const std::string& password,
                  const std::string& unit = "东风粮库") {
  make_data_file(folder, password, unit);
  station.program_folder = folder;
  station.data_file_password = password;
  ASSERT_TRUE(station.database.open(station.data_file_path(), station.data_file_password))
      << station.database.last_error();
}

// The unit name as a routed report reads it from the file, or the reason
// in brackets.
std::string unit_read_by_a_report(shell::Station& station, report::Report& report) {
  report::Request request;
  request.detail = db::Query("select 单位名称 from 系统参数");
  report.apply(request);
  if (!report.export_pdf(station.path("unit.pdf"))) return "(no PDF)";
  return report.record_count() == 1 ? report.field_text("单位名称") : "(" + report.query_error() + ")";
}

const char* const kUnitList = R"({"format": "station-report/1", "detail": {"columns": [{"name": "单位名称"}]}})";

TEST(StationReports, ARoutedReportSeesTheParameterNamesAddedBeforeItsRun) {
  // The engine reads through a connection of its own that cannot rebuild
  // the stored-query views; the station's connection brings them in step.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  shell::Station station;
  open_station(station, dir.path().toStdString(), "kqm3857");
  ASSERT_TRUE(station.database.execute("INSERT INTO 收购数据表 (检质证号, 品名) VALUES ('J1', '玉米')"));
  ASSERT_NE(station.database.query("select * from 查询_收购数据"), 0);  // the views as they are now
  ASSERT_TRUE(station.database.execute("INSERT INTO 参数名表 (参数编号, 参数名, 输入, 基本) VALUES ('21', '容重', 1, 0)"));

  report::Report report;
  station.route_report(report);
  ASSERT_TRUE(report.load_from_text(R"({"format": "station-report/1",
    "detail": {"columns": [{"name": "检质证号"}, {"name": "容重"}]}})"));
  report::Request request;
  request.detail = db::Query("select 检质证号, 容重 from 查询_收购数据 where 品名=?", {"玉米"});
  report.apply(request);
  ASSERT_TRUE(report.export_pdf(station.path("out.pdf")));
  EXPECT_EQ(report.query_error(), "");
  EXPECT_EQ(report.record_count(), 1);
  EXPECT_TRUE(report.has_field("容重"));
}

TEST(StationReports, OneReadOnlyConnectionOnTheFileWhateverItsFolderAndPassword) {
  struct Case {
    std::string folder, password;
  };
  const Case cases[] = {{"粮站", "kqm3857"}, {"粮站2", ""}, {"a;b{c}", "a;b"}, {"x=1;Pwd={y}", " x}y "}};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " " + c.password);
    shell::Station station;
    open_station(station, dir.path().toStdString() + "/" + c.folder, c.password, "粮库" + c.folder);
    report::Report report;
    station.route_report(report);
    ASSERT_TRUE(report.load_from_text(kUnitList));
    EXPECT_EQ(report.data_source(), station.report_source());
    EXPECT_EQ(unit_read_by_a_report(station, report), "粮库" + c.folder);
    db::Connection* reader = station.report_connection();
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->is_read_only());
    EXPECT_EQ(reader->path(), station.database.path());
    EXPECT_EQ(unit_read_by_a_report(station, report), "粮库" + c.folder);
    EXPECT_EQ(station.report_connection(), reader) << "kept for the run";
  }
}

TEST(StationReports, TheReportConnectionClosesWithTheDataFileAndOpensOnTheNewOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  shell::Station station;
  open_station(station, dir.path().toStdString() + "/站", "kqm3857", "旧粮库");
  make_data_file(dir.path().toStdString() + "/备份", "kqm3857", "新粮库");
  report::Report report;
  station.route_report(report);
  ASSERT_TRUE(report.load_from_text(kUnitList));
  ASSERT_EQ(unit_read_by_a_report(station, report), "旧粮库");

  // A restore: every connection closed, the new file renamed into place,
  // the data connection opened again. A report connection left open would
  // still read the old file.
  shell::close_data_file(station);
  std::filesystem::rename(dir.path().toStdString() + "/备份/sgdat.dat", station.data_file_path());
  std::string refused;
  ASSERT_TRUE(shell::open_station_data_file(station, &refused)) << refused;
  EXPECT_EQ(unit_read_by_a_report(station, report), "新粮库");
  // While the data connection is closed, a report reads nothing.
  station.database.close();
  EXPECT_EQ(unit_read_by_a_report(station, report), "(数据文件没有打开)");
  ASSERT_TRUE(shell::open_station_data_file(station, &refused)) << refused;

  // A password setting the file does not take: the reason, no rows.
  shell::close_data_file(station);
  ASSERT_TRUE(station.database.open(station.data_file_path(), "kqm3857"));
  station.data_file_password = "不对";
  EXPECT_EQ(unit_read_by_a_report(station, report).rfind("(打开数据文件失败", 0), 0u);
  // After the stop sequence nothing reads the file.
  station.data_file_password = "kqm3857";
  ASSERT_EQ(unit_read_by_a_report(station, report), "新粮库");
  station.stopped = true;
  EXPECT_EQ(unit_read_by_a_report(station, report), "(数据文件没有打开)");
}

}  // namespace
