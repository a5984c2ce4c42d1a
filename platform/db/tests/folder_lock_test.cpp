// The lock on a program folder: one holder at a time, gone with a killed
// holder, never passed on to a program the holder starts.
#include "platform/db/folder_lock.h"

#include "db_test_util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Result = db::FolderLock::Result;

class FolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
  }
  std::string lock_file() const { return folder_ + "/" + db::kFolderLockName; }

  QTemporaryDir dir_;
  std::string folder_;
};

TEST_F(FolderLockTest, OneHolderAtATimeAlsoWithinOneProcess) {
  db::FolderLock a, b;
  EXPECT_EQ(a.acquire(folder_), Result::Held);
  EXPECT_TRUE(a.held());
  EXPECT_EQ(b.acquire(folder_), Result::InUse);
  EXPECT_FALSE(b.held());
  EXPECT_EQ(a.acquire(folder_), Result::Held) << "the holder asking again";
  a.release();
  EXPECT_FALSE(a.held());
  EXPECT_EQ(b.acquire(folder_), Result::Held);
  // The lock file stays, the holder's own; only the lock comes and goes.
  EXPECT_TRUE(fs::is_regular_file(lock_file()));
  EXPECT_EQ(db_test::mode_of(lock_file()), 0600u);
  b.release();
  EXPECT_TRUE(fs::is_regular_file(lock_file()));
  EXPECT_EQ(a.acquire(folder_), Result::Held);
}

TEST_F(FolderLockTest, AKilledHolderLeavesNoLock) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    db::FolderLock lock;
    const char held = lock.acquire(folder_) == Result::Held ? 'H' : 'x';
    (void)::write(ready[1], &held, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(held, 'H');
  db::FolderLock mine;
  EXPECT_EQ(mine.acquire(folder_), Result::InUse);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(mine.acquire(folder_), Result::Held) << "at once, with no stale lock to clear";
}

TEST_F(FolderLockTest, AProgramTheHolderStartsDoesNotKeepIt) {
  db::FolderLock lock;
  ASSERT_EQ(lock.acquire(folder_), Result::Held);
  // The pipe closes in the child when it has started the program (exec).
  int started[2];
  ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(9);
  }
  ::close(started[1]);
  char byte;
  EXPECT_EQ(::read(started[0], &byte, 1), 0);
  ::close(started[0]);
  lock.release();
  db::FolderLock next;
  EXPECT_EQ(next.acquire(folder_), Result::Held) << "the started program holds nothing of it";
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
}

TEST_F(FolderLockTest, NoLockWhereNoLockFileCanBe) {
  db::FolderLock lock;
  EXPECT_EQ(lock.acquire(folder_ + "/no such folder"), Result::Failed);
  EXPECT_FALSE(lock.held());
  // A link in the lock file's place is not followed.
  const std::string elsewhere = folder_ + "/elsewhere";
  fs::create_symlink(elsewhere, lock_file());
  EXPECT_EQ(lock.acquire(folder_), Result::Failed);
  EXPECT_FALSE(fs::exists(elsewhere));
  fs::remove(lock_file());
  fs::create_directory(lock_file());
  EXPECT_EQ(lock.acquire(folder_), Result::Failed);
}

}  // namespace
