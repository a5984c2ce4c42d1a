// What the start refuses before the clerk can work: a folder where another
// run works, a data file that cannot be written, and in the newer build a
// data file of the older build. Run for both builds.
#include <QApplication>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/folder_lock.h"
#include "platform/db/setup.h"
#include "shell/windows/lifecycle.h"
#include "shell/windows/main_window.h"
#include "shell/windows/program.h"
#include "testing/build_variants.h"
#include "testing/read_only_files.h"
#include "testing/scripted_dialogs.h"

namespace {

namespace fs = std::filesystem;
using harness::Rows;

class StartTest : public harness::BuildTest {
 protected:
  // The station as the program entry finds it: nothing opened yet.
  void SetUp() override {
    BuildTest::SetUp();
    station.database.close();
    station.own_unit_name.clear();
    station.current_operator_name.clear();
    fs::create_directory(path("back"));
  }

  // A run of the program on `run` up to the end of its start: its return
  // when the start failed. A start that goes on to the event loop is
  // stopped after a while (a failure of these tests).
  int run_to_the_start(shell::Station& run) {
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] {
      ADD_FAILURE() << "the start went on to the event loop";
      QCoreApplication::exit(1);
    });
    safety.start(5000);
    shell::Program program;
    shell::register_windows(program);
    return shell::run_station(run, program);
  }

  std::string open_failure() const { return "打开数据库文件" + folder + "/sgdat.dat失败!"; }

  static std::vector<std::string> with_lock_file(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), db::kFolderLockName) == names.end()) names.push_back(db::kFolderLockName);
    std::sort(names.begin(), names.end());
    return names;
  }
};

// ---- one station per program folder -------------------------------------------------------

TEST_P(StartTest, ASecondRunOnTheFolderSaysSoAndTouchesNothing) {
  // The first run: started, its data file open, a backup and a compaction
  // of its own in the making.
  shell::MainWindow first(station);
  ASSERT_TRUE(first.start());
  write_file("back/.sg.dat.station-backup~Ab3dE9", "a backup in the making");
  write_file(".sgdat.dat.station-compact~x1Y2z3", "a compaction in the making");
  const std::string data_before = read_file("sgdat.dat");
  const std::vector<std::string> files_before = list_folder(""), back_before = list_folder("back");

  // The second run on the same folder, as the program entry makes it.
  ui::ScriptedDialogs second_dialogs;
  shell::Station second;
  second.program_folder = folder;
  second.variants = station.variants;
  second.use_dialogs(second_dialogs);
  int second_ends = 0;
  second.end_program = [&] { ++second_ends; };
  second_dialogs.expect_message(std::string("本程序已在运行，不能重复启动。\n") + folder)
      .title("错误消息")
      .icon(ui::Icon::None)
      .buttons(ui::Buttons::Ok);
  EXPECT_EQ(run_to_the_start(second), 0);
  second_dialogs.verify();

  EXPECT_EQ(second_dialogs.prompts().size(), 1u) << "one message, no login";
  EXPECT_FALSE(second.database.is_open());
  EXPECT_EQ(second_ends, 0);
  EXPECT_FALSE(second.folder_lock.held());
  EXPECT_EQ(list_folder(""), files_before) << "its temporaries stay, nothing is made";
  EXPECT_EQ(list_folder("back"), back_before);
  EXPECT_EQ(read_file("sgdat.dat"), data_before);
  // The first run goes on and saves.
  ASSERT_TRUE(station.database.is_open());
  execute("insert into 车种表 values('第二次启动之后')");
  EXPECT_EQ(query("select count(*) from 车种表 where 车种='第二次启动之后'"), (Rows{{"1"}}));
}

TEST_P(StartTest, OnceTheFirstRunHasEndedTheNextStartsAtOnce) {
  {
    shell::MainWindow first(station);
    ASSERT_TRUE(first.start());
    dialogs.expect_message("确认退出吗？").answer(ui::kYes);
    EXPECT_TRUE(shell::confirm_and_exit(station, &first));
  }
  EXPECT_FALSE(station.folder_lock.held()) << "released by the stop sequence";
  shell::Station next;
  next.program_folder = folder;
  next.variants = station.variants;
  next.use_dialogs(dialogs);
  shell::MainWindow main(next);
  EXPECT_TRUE(main.start());
  EXPECT_TRUE(next.database.is_open());
  EXPECT_TRUE(next.folder_lock.held());
  next.database.close();
}

// No lock to be had (here: a folder in the lock file's place; as in a
// folder the program may not write): refused like a file that does not
// open, before the sweep of temporaries.
TEST_P(StartTest, NoLockNoSweepNoOpen) {
  fs::create_directory(path(db::kFolderLockName));
  write_file("back/.sg.dat.station-backup~Ab3dE9", "someone's copy in the making");
  const std::string data_before = read_file("sgdat.dat");
  dialogs.expect_message(open_failure()).title("错误消息").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
  EXPECT_EQ(run_to_the_start(station), 0);
  EXPECT_FALSE(station.database.is_open());
  EXPECT_TRUE(exists("back/.sg.dat.station-backup~Ab3dE9"));
  EXPECT_EQ(read_file("sgdat.dat"), data_before);
  EXPECT_EQ(dialogs.prompts().size(), 1u);
}

// ---- a data file that cannot be written ---------------------------------------------------

struct Unwritable {
  const char* name;
  bool file;    // the data file opens read-only
  bool folder;  // no journal can be made beside it
};

class UnwritableStartTest : public StartTest {
 protected:
  // What a refused start leaves: the data file as it was, no login, no
  // journal, nothing in back/; the folder's lock file is all it made.
  void expect_refused(const std::vector<std::string>& files_before, const std::string& data_before) {
    EXPECT_EQ(dialogs.prompts().size(), 1u) << "no login, no exit question";
    EXPECT_FALSE(station.database.is_open());
    EXPECT_EQ(program_ends, 0);
    EXPECT_EQ(list_folder(""), with_lock_file(files_before));
    EXPECT_TRUE(list_folder("back").empty());
    EXPECT_EQ(read_file("sgdat.dat"), data_before);
  }
};

TEST_P(UnwritableStartTest, IsRefusedLikeAFileThatDoesNotOpen) {
  for (const Unwritable& c : {Unwritable{"ReadOnlyFile", true, false}, Unwritable{"FolderWithoutRoomForAJournal", false, true}}) {
    SCOPED_TRACE(c.name);
    const std::string data_before = read_file("sgdat.dat");
    const std::vector<std::string> files_before = list_folder("");
    const std::size_t prompts_before = dialogs.prompts().size();
    {
      test_files::ScopedReadOnlyFiles read_only;
      if (c.file) read_only.file(path("sgdat.dat"));
      if (c.folder) read_only.folder(folder);
      dialogs.expect_message(open_failure()).title("错误消息").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
      EXPECT_EQ(run_to_the_start(station), 0);
      station.database.close();
    }
    EXPECT_EQ(dialogs.prompts().size(), prompts_before + 1) << "no login, no exit question";
    EXPECT_FALSE(station.database.is_open());
    EXPECT_EQ(program_ends, 0);
    EXPECT_EQ(list_folder(""), with_lock_file(files_before));
    EXPECT_TRUE(list_folder("back").empty());
    EXPECT_EQ(read_file("sgdat.dat"), data_before);
  }
  // The same file, writable again, starts.
  shell::MainWindow main(station);
  EXPECT_TRUE(main.start());
  EXPECT_TRUE(station.database.is_open());
}

// The same by the file system's own modes, which root is not stopped by.
TEST_P(UnwritableStartTest, ModesThatForbidWritingAsAUser) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes whatever the modes say";
  const std::string data_before = read_file("sgdat.dat");
  const std::vector<std::string> files_before = list_folder("");
  ASSERT_EQ(::chmod(path("sgdat.dat").c_str(), 0400), 0);
  dialogs.expect_message(open_failure()).title("错误消息");
  EXPECT_EQ(run_to_the_start(station), 0);
  ::chmod(path("sgdat.dat").c_str(), 0600);
  expect_refused(files_before, data_before);
}

// ---- the schema of the build ---------------------------------------------------------------

TEST_P(StartTest, AFileOfTheOlderBuildOpensOnlyInTheOlderBuild) {
  ASSERT_NO_FATAL_FAILURE(make_data_file(true));
  const std::string data_before = read_file("sgdat.dat");
  shell::MainWindow main(station);
  if (older()) {
    EXPECT_TRUE(main.start());
    EXPECT_TRUE(station.database.is_open());
    EXPECT_TRUE(dialogs.prompts().empty());
    return;
  }
  dialogs.expect_message(open_failure() + "\n这是旧版程序的数据文件，请先用 upgrade_tool 把它升级到本程序。")
      .title("错误消息")
      .icon(ui::Icon::None)
      .buttons(ui::Buttons::Ok);
  EXPECT_FALSE(main.start());
  EXPECT_FALSE(station.database.is_open());
  EXPECT_EQ(read_file("sgdat.dat"), data_before);
}

TEST_P(StartTest, AFileOfTheNewerSchemaOpensInBothBuilds) {
  ASSERT_NO_FATAL_FAILURE(make_data_file(false));
  shell::MainWindow main(station);
  EXPECT_TRUE(main.start());
  EXPECT_TRUE(station.database.is_open());
  EXPECT_TRUE(dialogs.prompts().empty());
}

STATION_FOR_BOTH_BUILDS(StartTest);
STATION_FOR_BOTH_BUILDS(UnwritableStartTest);

}  // namespace
