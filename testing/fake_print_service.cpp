#include "testing/fake_print_service.h"

#include <cups/cups.h>
#include <cups/ipp.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace fake_print {

namespace {

// A connection's bytes, read as the requests need them.
class Reader {
 public:
  explicit Reader(int fd) : fd_(fd) {}

  // Up to and without `delimiter`; false when the peer went away first.
  bool read_until(const std::string& delimiter, std::string* out) {
    for (;;) {
      const std::size_t at = buffer_.find(delimiter);
      if (at != std::string::npos) {
        *out = buffer_.substr(0, at);
        buffer_.erase(0, at + delimiter.size());
        return true;
      }
      if (!fill()) return false;
    }
  }

  bool read_exactly(std::size_t n, std::string* out) {
    while (buffer_.size() < n)
      if (!fill()) return false;
    out->append(buffer_, 0, n);
    buffer_.erase(0, n);
    return true;
  }

  // Reads and drops everything until the peer goes away.
  void drain() {
    while (fill()) buffer_.clear();
  }

 private:
  bool fill() {
    char chunk[16384];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  std::string buffer_;
};

bool send_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

struct ReadContext {
  const std::string* bytes;
  std::size_t at;
};

ssize_t read_bytes(void* context, ipp_uchar_t* buffer, size_t wanted) {
  auto* c = static_cast<ReadContext*>(context);
  const std::size_t n = std::min(wanted, c->bytes->size() - c->at);
  std::memcpy(buffer, c->bytes->data() + c->at, n);
  c->at += n;
  return static_cast<ssize_t>(n);
}

ssize_t write_bytes(void* context, ipp_uchar_t* buffer, size_t n) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(buffer), n);
  return static_cast<ssize_t>(n);
}

std::string encode(ipp_t* message) {
  std::string out;
  ipp_state_t state;
  do {
    state = ippWriteIO(&out, write_bytes, 1, nullptr, message);
  } while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR);
  return out;
}

std::string http_answer(const std::string& status, const std::string& type, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: Keep-Alive\r\n\r\n" + body;
}

// The queue a printer-uri (or a resource) names.
std::string queue_of(const std::string& uri_or_path) {
  const std::size_t at = uri_or_path.find("/printers/");
  if (at == std::string::npos) return {};
  std::string name = uri_or_path.substr(at + 10);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ppd") == 0) name.resize(name.size() - 4);
  return name;
}

const char* const kPpd =
    "*PPD-Adobe: \"4.3\"\n"
    "*FormatVersion: \"4.3\"\n"
    "*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n"
    "*PCFileName: \"TEST.PPD\"\n"
    "*Manufacturer: \"Test\"\n"
    "*Product: \"(Test Printer)\"\n"
    "*ModelName: \"Test Printer\"\n"
    "*ShortNickName: \"Test Printer\"\n"
    "*NickName: \"Test Printer\"\n"
    "*PSVersion: \"(3010.000) 0\"\n"
    "*LanguageLevel: \"3\"\n"
    "*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n"
    "*FileSystem: False\n"
    "*Throughput: \"1\"\n"
    "*LandscapeOrientation: Plus90\n"
    "*TTRasterizer: Type42\n"
    "*OpenUI *PageSize/Media Size: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageSize\n"
    "*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
    "*PageSize A5/A5: \"<</PageSize[420 595]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageRegion\n"
    "*DefaultPageRegion: A4\n"
    "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
    "*PageRegion A5/A5: \"<</PageSize[420 595]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: A4\n"
    "*ImageableArea A4/A4: \"0 0 595 842\"\n"
    "*ImageableArea A5/A5: \"0 0 420 595\"\n"
    "*DefaultPaperDimension: A4\n"
    "*PaperDimension A4/A4: \"595 842\"\n"
    "*PaperDimension A5/A5: \"420 595\"\n";

}  // namespace

FakePrintService::FakePrintService(Behaviour behaviour) : behaviour_(behaviour) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listen_fd_, 16);
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
  acceptor_ = std::thread([this] { accept_loop(); });
}

FakePrintService::~FakePrintService() {
  stop();
  if (wake_[0] >= 0) ::close(wake_[0]);
  if (wake_[1] >= 0) ::close(wake_[1]);
}

std::string FakePrintService::address() const { return "127.0.0.1:" + std::to_string(port_); }

void FakePrintService::add_queue(const std::string& name, bool accepting) {
  std::lock_guard<std::mutex> lock(mutex_);
  queues_.push_back({name, accepting, false});
}

void FakePrintService::set_accepting(const std::string& name, bool accepting) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Queue& q : queues_)
    if (q.name == name) q.accepting = accepting;
}

void FakePrintService::refuse_jobs(const std::string& name, bool refuse) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Queue& q : queues_)
    if (q.name == name) q.refuses = refuse;
}

std::vector<Job> FakePrintService::jobs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_;
}

void FakePrintService::stop() {
  if (stopping_.exchange(true)) return;
  if (wake_[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
  }
  if (acceptor_.joinable()) acceptor_.join();
  ::close(listen_fd_);
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    workers.swap(workers_);
  }
  for (std::thread& t : workers) t.join();
}

void FakePrintService::accept_loop() {
  while (!stopping_) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (stopping_ || (fds[1].revents & POLLIN)) break;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    std::lock_guard<std::mutex> lock(mutex_);
    open_fds_.push_back(fd);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void FakePrintService::serve(int fd) {
  Reader in(fd);
  if (behaviour_ == Behaviour::Silent) {
    in.drain();  // takes what comes and never answers
  } else {
    std::string head;
    while (!stopping_ && in.read_until("\r\n\r\n", &head)) {
      std::map<std::string, std::string> fields;
      const std::string request_line = head.substr(0, head.find("\r\n"));
      std::size_t at = head.find("\r\n");
      while (at != std::string::npos) {
        const std::size_t next = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
          std::string value = line.substr(colon + 1);
          value.erase(0, value.find_first_not_of(' '));
          fields[lower(line.substr(0, colon))] = value;
        }
        at = next;
      }
      const std::string method = request_line.substr(0, request_line.find(' '));
      const std::size_t path_start = request_line.find(' ') + 1;
      const std::string path = request_line.substr(path_start, request_line.find(' ', path_start) - path_start);

      if (lower(fields["expect"]) == "100-continue" && !send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n")) break;
      std::string body;
      bool whole = true;
      if (lower(fields["transfer-encoding"]) == "chunked") {
        for (;;) {
          std::string size_line;
          if (!in.read_until("\r\n", &size_line)) {
            whole = false;
            break;
          }
          const std::size_t size = std::strtoul(size_line.c_str(), nullptr, 16);
          if (size == 0) {
            std::string trailer;
            while ((whole = in.read_until("\r\n", &trailer)) && !trailer.empty()) {
            }
            break;
          }
          std::string crlf;
          if (!in.read_exactly(size, &body) || !in.read_exactly(2, &crlf)) {
            whole = false;
            break;
          }
        }
      } else if (fields.count("content-length")) {
        whole = in.read_exactly(std::strtoul(fields["content-length"].c_str(), nullptr, 10), &body);
      }
      if (!whole) break;

      std::string answer;
      if (method == "POST") {
        answer = http_answer("200 OK", "application/ipp", answer_ipp(body));
      } else if (method == "GET" && path.size() > 4 && path.compare(path.size() - 4, 4, ".ppd") == 0) {
        const std::string ppd = ppd_of(path);
        answer = ppd.empty() ? http_answer("404 Not Found", "text/plain", "")
                             : http_answer("200 OK", "application/vnd.cups-ppd", ppd);
      } else {
        answer = http_answer("404 Not Found", "text/plain", "");
      }
      if (!send_all(fd, answer)) break;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
  ::close(fd);
}

std::string FakePrintService::ppd_of(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string name = queue_of(path);
  for (const Queue& q : queues_)
    if (q.name == name) return kPpd;
  return {};
}

std::string FakePrintService::answer_ipp(const std::string& body) {
  ipp_t* request = ippNew();
  ReadContext context{&body, 0};
  ipp_state_t state;
  do {
    state = ippReadIO(&context, read_bytes, 1, nullptr, request);
  } while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR);
  const std::string document = body.substr(context.at);
  ipp_t* response = ippNewResponse(request);

  std::lock_guard<std::mutex> lock(mutex_);
  const auto add_printer = [&](const Queue& q, bool is_default) {
    const std::string uri = "ipp://" + address() + "/printers/" + q.name;
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr, uri.c_str());
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, q.name.c_str());
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, q.name.c_str());
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-location", nullptr, "");
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-make-and-model", nullptr, "Test Printer");
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, "file:///dev/null");
    ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr, "none");
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr,
                 q.accepting ? "" : "Rejecting Jobs");
    ippAddBoolean(response, IPP_TAG_PRINTER, "printer-is-accepting-jobs", q.accepting ? 1 : 0);
    ippAddBoolean(response, IPP_TAG_PRINTER, "printer-is-shared", 0);
    ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type",
                  CUPS_PRINTER_LOCAL | CUPS_PRINTER_BW | CUPS_PRINTER_COPIES | CUPS_PRINTER_VARIABLE |
                      (is_default ? CUPS_PRINTER_DEFAULT : 0));
    static const char* const formats[] = {"application/pdf", "application/octet-stream"};
    ippAddStrings(response, IPP_TAG_PRINTER, IPP_TAG_MIMETYPE, "document-format-supported", 2, nullptr, formats);
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr, "iso_a4_210x297mm");
    ippAddRange(response, IPP_TAG_PRINTER, "copies-supported", 1, 99);
  };
  const Queue* named = nullptr;
  if (ipp_attribute_t* uri = ippFindAttribute(request, "printer-uri", IPP_TAG_URI)) {
    const std::string name = queue_of(ippGetString(uri, 0, nullptr));
    for (const Queue& q : queues_)
      if (q.name == name) named = &q;
  }
  const auto not_found = [&] {
    ippSetStatusCode(response, IPP_STATUS_ERROR_NOT_FOUND);
    ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr, "The printer does not exist.");
  };
  const auto take_job = [&](const Queue& q) -> Job* {
    if (!q.accepting || q.refuses) {
      ippSetStatusCode(response, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
      const std::string text = "Destination \"" + q.name + "\" is not accepting jobs.";
      ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr, text.c_str());
      return nullptr;
    }
    ipp_attribute_t* name = ippFindAttribute(request, "job-name", IPP_TAG_NAME);
    jobs_.push_back({q.name, name ? ippGetString(name, 0, nullptr) : "", ""});
    job_ids_.push_back(next_job_id_++);
    ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", job_ids_.back());
    const std::string job_uri = "ipp://" + address() + "/jobs/" + std::to_string(job_ids_.back());
    ippAddString(response, IPP_TAG_JOB, IPP_TAG_URI, "job-uri", nullptr, job_uri.c_str());
    ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_PENDING);
    return &jobs_.back();
  };

  switch (ippGetOperation(request)) {
    case IPP_OP_CUPS_GET_DEFAULT:
      if (queues_.empty()) not_found();
      else add_printer(queues_.front(), true);
      break;
    case IPP_OP_CUPS_GET_PRINTERS:
      for (std::size_t i = 0; i < queues_.size(); ++i) {
        if (i > 0) ippAddSeparator(response);
        add_printer(queues_[i], i == 0);
      }
      break;
    case IPP_OP_GET_PRINTER_ATTRIBUTES:
      if (named) add_printer(*named, named == &queues_.front());
      else not_found();
      break;
    case IPP_OP_CREATE_JOB:
      if (named) take_job(*named);
      else not_found();
      break;
    case IPP_OP_PRINT_JOB:
      if (!named) not_found();
      else if (Job* job = take_job(*named)) job->document = document;
      break;
    case IPP_OP_SEND_DOCUMENT: {
      ipp_attribute_t* id = ippFindAttribute(request, "job-id", IPP_TAG_INTEGER);
      const auto found = id ? std::find(job_ids_.begin(), job_ids_.end(), ippGetInteger(id, 0)) : job_ids_.end();
      if (found == job_ids_.end()) {
        ippSetStatusCode(response, IPP_STATUS_ERROR_NOT_FOUND);
        break;
      }
      jobs_[static_cast<std::size_t>(found - job_ids_.begin())].document += document;
      ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", *found);
      ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_PENDING);
      break;
    }
    case IPP_OP_GET_JOBS:
    case IPP_OP_GET_JOB_ATTRIBUTES:
    case IPP_OP_CANCEL_JOB:
      break;
    default:
      ippSetStatusCode(response, IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED);
  }
  const std::string out = encode(response);
  ippDelete(response);
  ippDelete(request);
  return out;
}

UsePrintServer::UsePrintServer(const std::string& address) { cupsSetServer(address.c_str()); }

UsePrintServer::~UsePrintServer() { cupsSetServer(nullptr); }

std::string stopped_service_address() {
  // A port taken and given back at once: nothing listens there.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

}  // namespace fake_print
