// The print service (CUPS) as the report engine asks it: with a bound on
// every wait, so a service that is down, unreachable or hung costs the window
// a moment, never minutes. libcups' own waits (Qt's printing uses them) are a
// minute for each answer.
//
// Every question goes to the server this thread's libcups talks to (the
// system's, CUPS_SERVER, or cupsSetServer()).
#pragma once

#include <string>
#include <vector>

namespace report {

// The longest a question may wait: for the connection, then for the answer.
constexpr int kPrintServiceConnectMs = 1000;
constexpr int kPrintServiceAnswerMs = 2000;

struct PrintQueueState {
  enum class Service { Answers, Down, Silent };
  Service service = Service::Down;  // Down: no connection; Silent: no answer in time
  std::string name;                 // the queue asked for, or the default queue's
  bool exists = false;              // "" asked: there is a default queue
  bool accepting = false;           // also when the service would not tell
};

// What the service tells of the queue `name` ("" = the default queue).
PrintQueueState ask_print_queue(const std::string& name);

// The names of the installed printers (the service's queues) in the
// service's order; none when it does not answer in time.
std::vector<std::string> installed_printer_names();

// Why the print service refused the last job this thread handed to it
// through libcups (Qt's printing does so when its painter ends); "" when the
// last request it made was answered well.
std::string last_print_refusal();

// For the scope, this thread's printing speaks to no print service: what Qt
// asks of it fails at once (no printer) where it would wait on one that does
// not answer. The server in use before is restored after.
class PrintServiceAside {
 public:
  PrintServiceAside();
  ~PrintServiceAside();
  PrintServiceAside(const PrintServiceAside&) = delete;
  PrintServiceAside& operator=(const PrintServiceAside&) = delete;

 private:
  std::string server_;
};

}  // namespace report
