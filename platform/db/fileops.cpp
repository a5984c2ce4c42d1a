/*
 * Wraps POSIX file calls so that failure comes back as false or an empty string. A temporary file
 * made beside its target shares the target's folder, and so normally its file system, which rename
 * and link need. For a replacement to survive a power loss, sync the new file first, move it, then
 * sync the folder that holds the name.
 */
#include "platform/db/fileops.h"

#include "platform/text/text.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace db::fileops {

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/a.db" the slash is at 0 and the general case would return an empty string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_name(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string make_temp_beside(const std::string& beside, const char* tag) {
  std::string name = folder_of(beside) + "/" + text::temporary_file_template(base_name(beside), tag);
  std::vector<char> buf(name.begin(), name.end());
  // mkostemp writes the chosen name over the template, so it needs a writable, NUL-terminated
  // buffer; the result is read back from it.
  buf.push_back('\0');
  // mkstemp creates the file with mode 0600.
  const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  return std::string(buf.data());
}

bool sync_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a folder
  ::close(fd);
  return ok;
}

bool remove_if_present(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool move_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors mean the flag is not supported; any other, such as EEXIST, is final.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: a hard link fails just as well
  // when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

bool move_replace(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

std::string resolve_links(const std::string& path) {
  struct stat st;
  // A path where nothing exists yet also comes back unchanged, so a new file keeps the name it was
  // given.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  std::string target(resolved);
  std::free(resolved);
  return target;
}

bool something_at(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace db::fileops
