// One program per folder: an exclusive lock on a program folder, held by
// the program that works in it.
#pragma once

#include <string>

namespace db {

// The lock file in a program folder: hidden, and never taken for one of the
// program's temporaries (which a start removes). It stays in the folder;
// only the lock on it comes and goes.
inline constexpr const char* kFolderLockName = ".station.lock";

// flock on the folder's lock file: exclusive, and dropped by the system when
// the process ends, however it ends, so a killed program leaves no stale
// lock. Programs this process starts do not inherit it. Two FolderLocks on
// one folder exclude each other within one process too.
class FolderLock {
 public:
  enum class Result {
    Held,     // this process holds the folder now
    InUse,    // another holder has it
    Failed,   // no lock file could be made or locked (a folder that cannot be written)
  };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock without waiting. Held already on the same folder: Held
  // again; on another: that one is released first.
  Result acquire(const std::string& folder);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string folder_;
};

}  // namespace db
