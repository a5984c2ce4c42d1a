#include "platform/report/print_service.h"

#include <cups/cups.h>

#include <sys/socket.h>

#include <chrono>
#include <cstring>

namespace report {

namespace {

using Clock = std::chrono::steady_clock;

// Asked by libcups each time a wait of a fraction of the bound has passed
// without an answer: wait on until the bound is reached.
int keep_waiting(http_t*, void* deadline) { return Clock::now() < *static_cast<Clock::time_point*>(deadline); }

// A connection of our own, so its waits are ours: libcups' shared one waits a
// minute for every answer. All questions asked on it share one bound.
class Connection {
 public:
  Connection()
      : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kPrintServiceConnectMs,
                           nullptr)),
        deadline_(Clock::now() + std::chrono::milliseconds(kPrintServiceAnswerMs)) {
    if (http_) httpSetTimeout(http_, 0.1, keep_waiting, &deadline_);
  }
  ~Connection() {
    if (http_) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  http_t* get() const { return http_; }

 private:
  http_t* http_;
  Clock::time_point deadline_;
};

class Response {
 public:
  explicit Response(ipp_t* ipp) : ipp_(ipp) {}
  ~Response() { ippDelete(ipp_); }
  Response(const Response&) = delete;
  Response& operator=(const Response&) = delete;
  ipp_t* get() const { return ipp_; }

 private:
  ipp_t* ipp_;
};

bool answered_well(ipp_status_t status) { return status <= IPP_STATUS_OK_EVENTS_COMPLETE; }

}  // namespace

PrintQueueState ask_print_queue(const std::string& name) {
  PrintQueueState state;
  state.name = name;
  Connection http;
  if (!http.get()) return state;

  ipp_t* request = ippNewRequest(name.empty() ? IPP_OP_CUPS_GET_DEFAULT : IPP_OP_GET_PRINTER_ATTRIBUTES);
  if (!name.empty()) {
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     name.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  }
  static const char* const wanted[] = {"printer-name", "printer-is-accepting-jobs", "printer-state"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  const Response response(cupsDoRequest(http.get(), request, "/"));  // takes the request
  if (!response.get()) {
    state.service = PrintQueueState::Service::Silent;
    return state;
  }
  state.service = PrintQueueState::Service::Answers;
  const ipp_status_t status = ippGetStatusCode(response.get());
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return state;  // no such queue, or no default
  // What the service does not tell (refused to us, say) the job will show.
  state.exists = true;
  state.accepting = true;
  if (!answered_well(status)) return state;
  if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME))
    state.name = ippGetString(a, 0, nullptr);
  if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
    state.accepting = ippGetBoolean(a, 0) != 0;
  return state;
}

std::vector<std::string> installed_printer_names() {
  std::vector<std::string> names;
  Connection http;
  if (!http.get()) return names;
  // One question, so one bound: libcups' own listing asks several.
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  const Response response(cupsDoRequest(http.get(), request, "/"));
  if (!response.get() || !answered_well(ippGetStatusCode(response.get()))) return names;
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
    const char* name = ippGetName(a);
    if (ippGetGroupTag(a) == IPP_TAG_PRINTER && name && std::strcmp(name, "printer-name") == 0)
      names.emplace_back(ippGetString(a, 0, nullptr));
  }
  return names;
}

std::string last_print_refusal() {
  if (answered_well(cupsLastError())) return {};
  const char* why = cupsLastErrorString();
  return why && *why ? why : ippErrorString(cupsLastError());
}

namespace {

// A local socket that cannot exist: connecting fails at once.
constexpr const char* kNoServer = "/dev/null/no-print-service";

}  // namespace

PrintServiceAside::PrintServiceAside() {
  const std::string host = cupsServer();
  if (!host.empty() && host.front() == '/') {
    server_ = host;
  } else {
    const bool bare_ipv6 = host.find(':') != std::string::npos && host.front() != '[';
    server_ = (bare_ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(ippPort());
  }
  cupsSetServer(kNoServer);
}

PrintServiceAside::~PrintServiceAside() { cupsSetServer(server_.c_str()); }

}  // namespace report
