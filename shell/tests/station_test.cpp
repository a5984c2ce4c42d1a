// The run's context: the subsystems' groups of state and the build's
// variation points.
#include "shell/windows/station.h"

#include <gtest/gtest.h>

#include <string>

#include <QTemporaryDir>

#include "older_build/variants.h"
#include "platform/db/setup.h"
#include "platform/report/report.h"
#include "shell/variants.h"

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

TEST(StationReports, ARoutedReportSeesTheParameterNamesAddedBeforeItsRun) {
  // The engine reads through a connection of its own that cannot rebuild
  // the stored-query views; the station's connection brings them in step.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  shell::Station station;
  station.program_folder = dir.path().toStdString();
  station.data_file_password = "kqm3857";
  db::NewDataFile fresh;
  fresh.unit_name = "东风粮库";
  fresh.operator_name = "张三";
  fresh.operator_password = "1";
  std::string error;
  ASSERT_TRUE(db::create_data_file(station.data_file_path(), fresh, &error)) << error;
  ASSERT_TRUE(station.database.open(station.data_file_path(), station.data_file_password));
  ASSERT_TRUE(station.database.execute("INSERT INTO 收购数据表 (检质证号, 品名) VALUES ('J1', '玉米')"));
  // Runs before the next insert, so the views are built without 容重. The report below can find that
  // column only if they are rebuilt before its select.
  ASSERT_NE(station.database.query("select * from 查询_收购数据"), 0);  // the views as they are now
  ASSERT_TRUE(station.database.execute("INSERT INTO 参数名表 (参数编号, 参数名, 输入, 基本) VALUES ('21', '容重', 1, 0)"));

  report::Report report;
  station.route_report_dialogs(report);
  ASSERT_TRUE(report.load_from_text(R"({"format": "station-report/1",
    "detail": {"columns": [{"name": "检质证号"}, {"name": "容重"}]}})"));
  report.set_connection(station.report_connection_string());
  report.set_sql("select 检质证号, 容重 from 查询_收购数据");
  ASSERT_TRUE(report.export_pdf(station.path("out.pdf")));
  EXPECT_EQ(report.query_error(), "");
  EXPECT_EQ(report.record_count(), 1);
  EXPECT_TRUE(report.has_field("容重"));
}

}  // namespace
