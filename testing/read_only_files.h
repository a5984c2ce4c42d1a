// Files and folders that cannot be written, as SQLite meets them, for tests
// that run as any user (root is not stopped by file modes).
//
//   test_files::ScopedReadOnlyFiles read_only;
//   read_only.file(path("sgdat.dat"));    // SQLite opens it read-only
//   read_only.folder(folder);             // no file (a journal) can be made there
//
// While it lives it is SQLite's default file system: the unix one, except
// that a database file named by file() is opened read-only (as SQLite opens
// a file it may not write, without a word), and creating a file in a folder
// named by folder() fails (as in a folder the user may not write). Every
// connection opened meanwhile must be closed before it ends.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

namespace test_files {

class ScopedReadOnlyFiles {
 public:
  ScopedReadOnlyFiles() {
    State& s = state();
    s.base = sqlite3_vfs_find(nullptr);
    s.vfs = *s.base;
    s.vfs.zName = "station-test-read-only";
    s.vfs.pNext = nullptr;
    s.vfs.xOpen = &open_file;
    s.files.clear();
    s.folders.clear();
    sqlite3_vfs_register(&s.vfs, 1);
  }
  ~ScopedReadOnlyFiles() {
    State& s = state();
    sqlite3_vfs_unregister(&s.vfs);
    sqlite3_vfs_register(s.base, 1);
    s.files.clear();
    s.folders.clear();
  }
  ScopedReadOnlyFiles(const ScopedReadOnlyFiles&) = delete;
  ScopedReadOnlyFiles& operator=(const ScopedReadOnlyFiles&) = delete;

  void file(const std::string& path) { state().files.insert(full(path)); }
  void folder(const std::string& path) { state().folders.insert(full(path)); }

 private:
  struct State {
    sqlite3_vfs* base = nullptr;
    sqlite3_vfs vfs{};
    std::set<std::string> files;
    std::set<std::string> folders;
  };
  static State& state() {
    static State s;
    return s;
  }
  // The name SQLite gives its files: the full path, links resolved.
  static std::string full(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string r(resolved);
    std::free(resolved);
    return r;
  }
  static int open_file(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    State& s = state();
    if (name) {
      const std::string n(name);
      if ((flags & SQLITE_OPEN_MAIN_DB) && s.files.count(full(n)))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
      const auto slash = n.find_last_of('/');
      const std::string folder = slash == std::string::npos ? "." : n.substr(0, slash);
      if ((flags & SQLITE_OPEN_CREATE) && s.folders.count(full(folder)) && ::access(name, F_OK) != 0)
        return SQLITE_CANTOPEN;
    }
    return s.base->xOpen(s.base, name, file, flags, out_flags);
  }
};

}  // namespace test_files
