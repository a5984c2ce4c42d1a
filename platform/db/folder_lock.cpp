#include "platform/db/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace db {

FolderLock::~FolderLock() { release(); }

FolderLock::Result FolderLock::acquire(const std::string& folder) {
  if (held() && folder == folder_) return Result::Held;
  release();
  const std::string path = folder + "/" + kFolderLockName;
  // Never through a link: a planted one would have the lock file made
  // elsewhere.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // A lock file that is there but cannot be written locks as well.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return Result::Failed;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Result::Failed;
  }
  int rc;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    const bool in_use = errno == EWOULDBLOCK;
    ::close(fd);
    return in_use ? Result::InUse : Result::Failed;
  }
  fd_ = fd;
  folder_ = folder;
  return Result::Held;
}

void FolderLock::release() {
  if (fd_ < 0) return;
  // Closing the only descriptor drops the lock.
  ::close(fd_);
  fd_ = -1;
  folder_.clear();
}

}  // namespace db
