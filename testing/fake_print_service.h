// A print service for the tests, spoken to over IPP on a local port as libcups
// speaks to cupsd, so Qt's printing and the report engine meet it as they
// would meet a real one: it lists its queues, tells their state, hands out
// their PPD, and takes or refuses jobs. Or, silent, it takes every connection
// and never answers (a hung service). Stopped, its port refuses connections.
//
// Qt and libcups talk to the server this thread's libcups is pointed at
// (UsePrintServer); nothing else of the machine is touched.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fake_print {

struct Job {
  std::string queue;
  std::string name;      // job-name as the client gave it
  std::string document;  // the bytes sent ("" while none arrived)
};

class FakePrintService {
 public:
  enum class Behaviour { Answers, Silent };
  explicit FakePrintService(Behaviour behaviour = Behaviour::Answers);
  ~FakePrintService();
  FakePrintService(const FakePrintService&) = delete;
  FakePrintService& operator=(const FakePrintService&) = delete;

  // "127.0.0.1:<port>".
  std::string address() const;

  // A queue; the first one added is the default. `accepting` is what the
  // queue tells of itself and whether it takes jobs (cupsaccept/cupsreject).
  void add_queue(const std::string& name, bool accepting = true);
  void set_accepting(const std::string& name, bool accepting);
  // The queue still tells it accepts jobs but refuses the next ones, as when
  // it is rejected between a client's question and its job.
  void refuse_jobs(const std::string& name, bool refuse);

  // The service ends: its port closes and every connection is dropped.
  void stop();

  std::vector<Job> jobs() const;
  // Connections taken so far.
  int connections() const { return connections_; }

 private:
  struct Queue {
    std::string name;
    bool accepting = true;
    bool refuses = false;
  };
  class Connection;

  void accept_loop();
  void serve(int fd);
  std::string answer_ipp(const std::string& body);
  std::string ppd_of(const std::string& path) const;

  Behaviour behaviour_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<int> open_fds_;
  std::vector<std::thread> workers_;
  std::vector<Queue> queues_;
  std::vector<Job> jobs_;
  std::vector<int> job_ids_;  // per job in jobs_
  int next_job_id_ = 1;
};

// Points this thread's libcups, and with it Qt's printing on this thread, at
// `address` for the scope; back to the default server after it.
class UsePrintServer {
 public:
  explicit UsePrintServer(const std::string& address);
  ~UsePrintServer();
  UsePrintServer(const UsePrintServer&) = delete;
  UsePrintServer& operator=(const UsePrintServer&) = delete;
};

// An address of this machine where nothing listens: a stopped service.
std::string stopped_service_address();

}  // namespace fake_print
