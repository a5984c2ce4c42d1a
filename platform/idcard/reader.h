// The identity-card reader: the vendor's library libtermb.so, loaded at run
// time with dlopen (never linked, so the program starts and works without a
// reader), and the calls made on it.
//
//   idcard::Reader& reader = ...;            // one for the run
//   if (reader.load(setting, program_folder)) {
//     idcard::Session session(reader, program_folder);
//     if (session.ready() && session.init_comm(1001) == 1) ...
//   }
//
// The vendor functions and what they return are the vendor's:
//   int CVR_InitComm(int port)     int CVR_Authenticate()
//   int CVR_Read_Content(int active)   int CVR_CloseComm()  (optional)
// The library writes its output files (wz.txt ...) into the current folder,
// so every call runs inside a Session, which makes the given folder current
// for the calls and restores the one before at its end. The calls block the
// calling thread; the library is not known to be safe on several threads, so
// use it from one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace idcard {

// The file name of the vendor's library.
inline constexpr const char* kLibraryFileName = "libtermb.so";

// The places a load tries, in order. A non-empty setting is the one place:
// an absolute path as it stands, any other path taken in the program folder.
// An empty setting: libtermb.so in the program folder, then the bare name,
// which dlopen looks up in the system's library path.
std::vector<std::string> library_places(std::string_view setting, std::string_view program_folder);

class Reader {
 public:
  Reader() = default;
  // A loaded library stays loaded until the process ends: vendor libraries
  // may leave threads or exit handlers behind that an unload would break.
  ~Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Loads the library from the first of library_places that loads and
  // exports CVR_InitComm, CVR_Authenticate and CVR_Read_Content; true when
  // it is loaded (also when it already was: a loaded library is kept for
  // the run and the arguments are then not looked at). A failed load keeps
  // nothing, so the next call tries again: a reader installed later works
  // without a restart.
  bool load(std::string_view setting, std::string_view program_folder);
  bool is_loaded() const { return handle_ != nullptr; }

  // The file the library was loaded from, or the place tried last.
  const std::string& library_path() const { return path_; }
  // Why the last load failed, place by place (the loader's texts), for
  // diagnostics; "" after a load that succeeded.
  const std::string& load_error() const { return error_; }

  // Whether the library exports CVR_CloseComm.
  bool has_close_comm() const { return close_comm_ != nullptr; }

  // Another function the loaded library exports, by name; nullptr when it
  // is not loaded or does not export it (tests script a fake reader so).
  void* symbol(const char* name) const;

 private:
  friend class Session;
  using InitComm = int (*)(int);
  using NoArgument = int (*)();
  using ReadContent = int (*)(int);

  void* handle_ = nullptr;
  InitComm init_comm_ = nullptr;
  NoArgument authenticate_ = nullptr;
  ReadContent read_content_ = nullptr;
  NoArgument close_comm_ = nullptr;
  std::string path_;
  std::string error_;
};

// One use of the reader. While it lives, `work_folder` is the current folder
// (where the library writes its files); at its end it calls CVR_CloseComm,
// when the library exports it and init_comm was called (some readers refuse
// the next open otherwise, and a failed open may leave a port half open),
// and makes the folder that was current before current again.
class Session {
 public:
  Session(Reader& reader, const std::string& work_folder);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The library is loaded and the work folder is current; the calls below
  // do nothing and give 0 otherwise (0 is the library's own "failed to load
  // what it needs").
  bool ready() const { return ready_; }

  int init_comm(int port);
  int authenticate();
  int read_content(int active);

 private:
  Reader& reader_;
  int previous_folder_ = -1;  // a descriptor of the folder to return to
  bool ready_ = false;
  bool port_tried_ = false;
};

}  // namespace idcard
