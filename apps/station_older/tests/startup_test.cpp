// The real station_older program: its assembled program folder holds the
// older templates over station's, and the program starts (offscreen) on a
// demo station folder made by station_setup --older-schema, as
// run-station.sh --older makes one: the start sequence runs, the data file
// is opened and the program waits at the login.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "testing/test_files.h"

namespace {

namespace fs = std::filesystem;

std::string bytes(const fs::path& file) { return test_files::read_bytes(file.string()); }

TEST(StationOlderFolder, HoldsTheOlderTemplatesOverStations) {
  const fs::path older_folder = STATION_OLDER_DIR, station_folder = STATION_DIR;
  for (const char* name : {"表格/日报表.grf", "表格/出库统计报表.grf"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(bytes(older_folder / name), bytes(fs::path(OLDER_FILES_DIR) / name));
    EXPECT_FALSE(bytes(older_folder / name).empty());
  }
  // station keeps the newer daily report; the rest is station_files'.
  EXPECT_EQ(bytes(station_folder / "表格/日报表.grf"), bytes(fs::path(STATION_FILES_DIR) / "表格/日报表.grf"));
  EXPECT_NE(bytes(older_folder / "表格/日报表.grf"), bytes(station_folder / "表格/日报表.grf"));
  for (const char* name : {"表格/查询.grf", "票据/收购票据.grf", "票据/模板格式.txt"})
    EXPECT_EQ(bytes(older_folder / name), bytes(fs::path(STATION_FILES_DIR) / name)) << name;
  EXPECT_TRUE(fs::exists(older_folder / "config.ini"));
  EXPECT_TRUE(fs::exists(older_folder / "station_setup")) << "the setup tool beside the program";
}

using test_files::holds_open;

TEST(StationOlderProgram, StartsOnADemoOlderStationAndWaitsAtTheLogin) {
  QTemporaryDir demo;
  ASSERT_TRUE(demo.isValid());
  const fs::path folder = fs::canonical(demo.path().toStdString());
  // The program folder as the build assembles it, program included: the
  // program works in the folder it is in.
  for (const fs::directory_entry& entry : fs::directory_iterator(STATION_OLDER_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name == "sgdat.dat" || name == "back") continue;  // a developer's own demo station stays out
    fs::copy(entry.path(), folder / name, fs::copy_options::recursive);
  }
  const fs::path program = folder / "station_older";
  ASSERT_TRUE(fs::exists(program));

  QProcess setup;
  setup.start(QString::fromStdString((folder / "station_setup").string()),
              {"--unit", "演示粮站", "--operator", "管理员", "--older-schema", QString::fromStdString(folder.string())});
  ASSERT_TRUE(setup.waitForStarted());
  setup.write("1234\n");
  setup.closeWriteChannel();
  ASSERT_TRUE(setup.waitForFinished(30000));
  ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();

  // An older file: neither 品种表.场地扣量 nor 收购数据表.粮食价款.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((folder / "sgdat.dat").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT count(*) FROM (SELECT name FROM pragma_table_info('品种表') UNION ALL "
                               "SELECT name FROM pragma_table_info('收购数据表')) WHERE name IN ('场地扣量', '粮食价款')",
                               -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 0);
  sqlite3_finalize(st);
  sqlite3_close(db);

  // What a killed run left: the start sequence removes it before it opens
  // the data file.
  const fs::path stray = folder / ".sgdat.dat.station-copy~Ab3dE9";
  ASSERT_TRUE(test_files::write_bytes(stray.string(), "half a copy"));

  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  run.setProcessEnvironment(env);
  run.start(QString::fromStdString(program.string()), {});
  ASSERT_TRUE(run.waitForStarted());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool opened = false;
  while (!opened && std::chrono::steady_clock::now() < deadline && run.state() == QProcess::Running) {
    opened = holds_open(run.processId(), folder / "sgdat.dat");
    if (!opened) QThread::msleep(50);
  }
  EXPECT_TRUE(opened) << "the data file of its own folder is open";
  EXPECT_FALSE(fs::exists(stray));
  // Still running: at the login, which waits for the operator.
  QThread::msleep(300);
  EXPECT_EQ(run.state(), QProcess::Running) << run.readAllStandardError().toStdString();
  run.kill();
  run.waitForFinished(10000);
}

}  // namespace
