/*
 * Checks the reader and its session against fake builds of the vendor library, from finding the
 * library to returning to the starting folder. A typical case loads a fake through the reader,
 * scripts its answers, makes the calls inside a nested block, and looks at the recorded calls
 * after the block has ended the session. The current folder belongs to the whole process, so the
 * fixture notes it before each test and puts it back afterwards. The fixture's temporary folder
 * serves both as program folder and as work folder.
 */
#include "platform/idcard/reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/idcard/tests/fake_termb.h"
#include "testing/test_files.h"

namespace {

namespace fs = std::filesystem;

// Gives an absolute path with symbolic links resolved, so a folder entered through a link must go
// through fs::canonical before it is compared with this.
std::string current_folder() { return fs::current_path().string(); }

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    start_folder_ = current_folder();
  }
  // Needed after a test that moves the process elsewhere: the renamed-folder test ends in a
  // temporary folder that is deleted before this runs. The saved path is absolute, so it still
  // works from there.
  void TearDown() override { fs::current_path(start_folder_); }

  // A copy of a fake build in the program folder: a library of its own,
  // since the loader keeps one library per file.
  std::string install(const char* library, const std::string& name = idcard::kLibraryFileName) {
    const std::string target = folder_ + "/" + name;
    // The name may hold a subfolder, as "reader/libvendor.so" does, and copy_file creates none.
    fs::create_directories(fs::path(target).parent_path());
    // A new file, as an installer puts it: a library written over in place
    // would change under a process that has it mapped.
    fs::remove(target);
    // Without an overwrite option copy_file throws when the target exists, so the removal above is
    // also what lets a test install twice under one name.
    fs::copy_file(library, target);
    return target;
  }

  QTemporaryDir dir_;
  std::string folder_;
  std::string start_folder_;
};

TEST(LibraryPlaces, SettingOrProgramFolderThenSystem) {
  struct Case {
    const char* setting;
    std::vector<std::string> places;
  };
  // Only the empty setting gives two places. The bare "libtermb.so" as a setting is a relative
  // path like any other and gets no fallback to the system's library path.
  const std::vector<Case> cases = {
      {"", {"/opt/站/libtermb.so", "libtermb.so"}},
      {"/usr/lib/vendor/libtermb.so.2", {"/usr/lib/vendor/libtermb.so.2"}},
      {"reader/libsdtapi.so", {"/opt/站/reader/libsdtapi.so"}},
      {"libtermb.so", {"/opt/站/libtermb.so"}},
  };
  for (const auto& c : cases) EXPECT_EQ(idcard::library_places(c.setting, "/opt/站"), c.places) << c.setting;
}

TEST_F(ReaderTest, LoadsFromTheSettingsPathAndKeepsTheLibrary) {
  idcard::Reader reader;
  ASSERT_TRUE(reader.load(FAKE_TERMB_LIBRARY, folder_)) << reader.load_error();
  EXPECT_EQ(reader.library_path(), FAKE_TERMB_LIBRARY);
  EXPECT_TRUE(reader.load_error().empty());
  EXPECT_TRUE(reader.has_close_comm());
  EXPECT_NE(reader.symbol("fake_termb_script"), nullptr);
  EXPECT_EQ(reader.symbol("CVR_NoSuchFunction"), nullptr);
  // Kept for the run: a later load with another setting changes nothing.
  EXPECT_TRUE(reader.load("/nowhere/libtermb.so", folder_));
  // The second load returned before it touched the stored path, so the first place is still
  // reported.
  EXPECT_EQ(reader.library_path(), FAKE_TERMB_LIBRARY);
}

TEST_F(ReaderTest, DefaultPlaceIsTheProgramFolder) {
  const std::string installed = install(FAKE_TERMB_LIBRARY);
  idcard::Reader reader;
  ASSERT_TRUE(reader.load("", folder_)) << reader.load_error();
  EXPECT_EQ(reader.library_path(), installed);
}

TEST_F(ReaderTest, RelativeSettingIsTakenInTheProgramFolder) {
  const std::string installed = install(FAKE_TERMB_LIBRARY, "reader/libvendor.so");
  idcard::Reader reader;
  ASSERT_TRUE(reader.load("reader/libvendor.so", folder_)) << reader.load_error();
  EXPECT_EQ(reader.library_path(), installed);
}

TEST_F(ReaderTest, NothingToLoadFailsAndTheNextLoadTriesAgain) {
  idcard::Reader reader;
  const std::string place = folder_ + "/vendor/libtermb.so";
  EXPECT_FALSE(reader.load(place, folder_));
  EXPECT_FALSE(reader.is_loaded());
  EXPECT_FALSE(reader.load_error().empty());
  EXPECT_EQ(reader.symbol("CVR_InitComm"), nullptr);
  {
    // With no library loaded the constructor returns before it opens or changes a folder, so each
    // call gives 0 and the current folder stays put.
    idcard::Session session(reader, folder_);
    EXPECT_FALSE(session.ready());
    EXPECT_EQ(session.init_comm(1001), 0);
    EXPECT_EQ(session.authenticate(), 0);
    EXPECT_EQ(session.read_content(4), 0);
    EXPECT_EQ(current_folder(), start_folder_);
  }
  // Installed later, while the program runs.
  install(FAKE_TERMB_LIBRARY, "vendor/libtermb.so");
  EXPECT_TRUE(reader.load(place, folder_)) << reader.load_error();
  fake_termb::Script fake(reader);
  EXPECT_TRUE(fake.ok());
}

// Holds only on a machine whose library path has no libtermb.so, since the bare name is really
// looked up there.
TEST_F(ReaderTest, EmptySettingWithoutAnyLibraryFails) {
  idcard::Reader reader;
  EXPECT_FALSE(reader.load("", folder_));
  EXPECT_EQ(reader.library_path(), idcard::kLibraryFileName);  // the system's path was tried last
}

// The setting is a single relative place, so a library installed on the system cannot hide the
// failure.
TEST_F(ReaderTest, FileThatIsNoLibraryFails) {
  ASSERT_TRUE(test_files::write_bytes(folder_ + "/libtermb.so", "MZ\x90\x00 not an ELF file"));
  idcard::Reader reader;
  EXPECT_FALSE(reader.load("libtermb.so", folder_));
  EXPECT_FALSE(reader.load_error().empty());
}

TEST_F(ReaderTest, LibraryWithoutAFunctionItNeedsFailsAndIsTriedAgain) {
  install(FAKE_TERMB_NO_READ_LIBRARY);
  idcard::Reader reader;
  EXPECT_FALSE(reader.load("", folder_));
  // Searched for rather than compared whole: after the program folder the bare name is tried too,
  // and its loader message is appended to the same text.
  EXPECT_NE(reader.load_error().find("CVR_Read_Content"), std::string::npos);
  // A whole library put in its place loads at the next try: the one that
  // failed was not kept under that name.
  install(FAKE_TERMB_LIBRARY);
  EXPECT_TRUE(reader.load("", folder_)) << reader.load_error();
}

TEST_F(ReaderTest, SessionRunsTheCallsInTheWorkFolderThenClosesAndGoesBack) {
  idcard::Reader reader;
  ASSERT_TRUE(reader.load(FAKE_TERMB_LIBRARY, folder_));
  // A loaded library is not unloaded with its reader, so in one process the fake keeps its static
  // script from test to test. Creating the Script resets it.
  fake_termb::Script fake(reader);
  // Port 1001 is scripted to give 2; port 1002 has no script and no "*" entry, so it falls back to
  // 1.
  ASSERT_TRUE(fake.results("CVR_InitComm 1001", {2}));
  ASSERT_TRUE(fake.results("CVR_Authenticate", {7}));
  fake.writes_wz("data");
  {
    idcard::Session session(reader, folder_);
    ASSERT_TRUE(session.ready());
    EXPECT_EQ(current_folder(), fs::canonical(folder_).string());
    EXPECT_EQ(session.init_comm(1001), 2);
    EXPECT_EQ(session.init_comm(1002), 1);
    EXPECT_EQ(session.authenticate(), 7);
    EXPECT_EQ(session.read_content(4), 1);
  }
  EXPECT_EQ(current_folder(), start_folder_);
  // Two opens are followed by a single close, which the session's destructor makes.
  EXPECT_EQ(fake.calls(), (std::vector<std::string>{"CVR_InitComm(1001)=2", "CVR_InitComm(1002)=1",
                                                    "CVR_Authenticate()=7", "CVR_Read_Content(4)=1",
                                                    "CVR_CloseComm()"}));
  const std::vector<std::string> folders = fake.folders();
  // Two opens, one authenticate, one read and the close. The fifth folder shows that the close
  // still runs in the work folder, before the way back is taken.
  ASSERT_EQ(folders.size(), 5u);
  for (const auto& f : folders) EXPECT_EQ(f, fs::canonical(folder_).string());
  // The library wrote into the work folder, not where the program stood.
  EXPECT_EQ(test_files::read_bytes(folder_ + "/wz.txt"), "data");
  EXPECT_FALSE(fs::exists(fs::path(start_folder_) / "wz.txt"));
}

// The destructor closes the port only after init_comm was called, whatever that call returned.
TEST_F(ReaderTest, SessionWithoutAnOpenCallDoesNotClose) {
  idcard::Reader reader;
  ASSERT_TRUE(reader.load(FAKE_TERMB_LIBRARY, folder_));
  fake_termb::Script fake(reader);
  { idcard::Session session(reader, folder_); }
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_EQ(current_folder(), start_folder_);
}

TEST_F(ReaderTest, LibraryWithoutCloseCommWorks) {
  idcard::Reader reader;
  ASSERT_TRUE(reader.load(FAKE_TERMB_NO_CLOSE_LIBRARY, folder_));
  EXPECT_FALSE(reader.has_close_comm());
  fake_termb::Script fake(reader);
  {
    idcard::Session session(reader, folder_);
    ASSERT_TRUE(session.ready());
    EXPECT_EQ(session.init_comm(1001), 1);
  }
  EXPECT_EQ(fake.calls(), (std::vector<std::string>{"CVR_InitComm(1001)=1"}));
  EXPECT_EQ(current_folder(), start_folder_);
}

// Here the library is loaded but chdir fails, so the session never becomes ready: no call reaches
// the library, not even the close, and there is no folder change to undo.
TEST_F(ReaderTest, MissingWorkFolderCallsNothing) {
  idcard::Reader reader;
  ASSERT_TRUE(reader.load(FAKE_TERMB_LIBRARY, folder_));
  fake_termb::Script fake(reader);
  {
    idcard::Session session(reader, folder_ + "/gone");
    EXPECT_FALSE(session.ready());
    EXPECT_EQ(session.init_comm(1001), 0);
    EXPECT_EQ(current_folder(), start_folder_);
  }
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_EQ(current_folder(), start_folder_);
}

TEST_F(ReaderTest, GoesBackToAFolderRenamedMeanwhile) {
  QTemporaryDir other;
  const std::string before = other.path().toStdString() + "/before";
  fs::create_directory(before);
  fs::current_path(before);
  idcard::Reader reader;
  ASSERT_TRUE(reader.load(FAKE_TERMB_LIBRARY, folder_));
  {
    idcard::Session session(reader, folder_);
    ASSERT_TRUE(session.ready());
    fs::rename(before, other.path().toStdString() + "/after");
  }
  // The saved path no longer exists under its old name. The session returns through an open
  // descriptor, which follows the folder to "after".
  EXPECT_EQ(current_folder(), fs::canonical(other.path().toStdString() + "/after").string());
}

}  // namespace
