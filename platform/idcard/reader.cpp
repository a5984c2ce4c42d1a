// The vendor's card-reader library through dlopen, and the folder its calls
// run in.
#include "platform/idcard/reader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace idcard {

std::vector<std::string> library_places(std::string_view setting, std::string_view program_folder) {
  const std::string folder(program_folder);
  if (!setting.empty()) {
    if (setting.front() == '/') return {std::string(setting)};
    return {folder + "/" + std::string(setting)};
  }
  return {folder + "/" + kLibraryFileName, kLibraryFileName};
}

bool Reader::load(std::string_view setting, std::string_view program_folder) {
  if (handle_) return true;
  error_.clear();
  for (const std::string& place : library_places(setting, program_folder)) {
    path_ = place;
    if (!error_.empty()) error_ += "; ";
    dlerror();
    void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      error_ += why ? why : place + ": cannot be loaded";
      continue;
    }
    auto init = reinterpret_cast<InitComm>(dlsym(handle, "CVR_InitComm"));
    auto authenticate = reinterpret_cast<NoArgument>(dlsym(handle, "CVR_Authenticate"));
    auto read = reinterpret_cast<ReadContent>(dlsym(handle, "CVR_Read_Content"));
    if (!init || !authenticate || !read) {
      error_ += place + ": lacks";
      if (!init) error_ += " CVR_InitComm";
      if (!authenticate) error_ += " CVR_Authenticate";
      if (!read) error_ += " CVR_Read_Content";
      // Unloaded, so a corrected file at the same place loads next time
      // (the loader hands back a loaded library by its name otherwise).
      dlclose(handle);
      continue;
    }
    handle_ = handle;
    init_comm_ = init;
    authenticate_ = authenticate;
    read_content_ = read;
    close_comm_ = reinterpret_cast<NoArgument>(dlsym(handle, "CVR_CloseComm"));
    error_.clear();
    return true;
  }
  return false;
}

void* Reader::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

Session::Session(Reader& reader, const std::string& work_folder) : reader_(reader) {
  if (!reader_.is_loaded()) return;
  previous_folder_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (previous_folder_ < 0) previous_folder_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  // Without a way back, the folder stays as it is and nothing is called:
  // the library would write the holder's data where nobody removes it.
  if (previous_folder_ < 0) return;
  if (::chdir(work_folder.c_str()) != 0) return;
  ready_ = true;
}

Session::~Session() {
  if (ready_ && port_tried_ && reader_.close_comm_) reader_.close_comm_();
  if (previous_folder_ >= 0) {
    // A descriptor of a folder still takes us back when the folder has been
    // renamed or removed meanwhile.
    if (ready_) {
      [[maybe_unused]] const int back = ::fchdir(previous_folder_);
    }
    ::close(previous_folder_);
  }
}

int Session::init_comm(int port) {
  if (!ready_) return 0;
  port_tried_ = true;
  return reader_.init_comm_(port);
}

int Session::authenticate() { return ready_ ? reader_.authenticate_() : 0; }

int Session::read_content(int active) { return ready_ ? reader_.read_content_(active) : 0; }

}  // namespace idcard
