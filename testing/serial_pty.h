// Pseudo-terminals for the tests of serial reading: the test holds the
// master end and plays a scale into it; the program opens the slave end by
// its path, as it would open /dev/ttyS0.
//
//   test_pty::Pty pty;                 // both ends raw, slave closed again
//   ASSERT_TRUE(pty.ok());
//   ... map a COM name to pty.slave_path(), let the program open it ...
//   pty.write("=04321000");
//   EXPECT_TRUE(test_pty::wait_until([&] { return label->text() == "12340"; }));
//   EXPECT_TRUE(pty.wait_hang_up());   // the program closed its end
//
// Waiting runs the event loop until the condition holds or the deadline
// passes; it blocks on events, never sleeps.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <cerrno>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace test_pty {

// Runs the event loop until `done()` holds; false when `ms` passed first.
template <class Condition>
bool wait_until(Condition done, int ms = 5000) {
  const QDeadlineTimer deadline(ms);
  QTimer wake;  // ends the last wait at the deadline
  wake.setSingleShot(true);
  wake.start(ms);
  while (!done()) {
    if (deadline.hasExpired()) return done();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

class Pty {
 public:
  Pty() {
    int slave = -1;
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master_, &slave, name, &raw, nullptr) != 0) return;
    termios master_mode{};
    if (::tcgetattr(master_, &master_mode) == 0) {
      ::cfmakeraw(&master_mode);
      ::tcsetattr(master_, TCSANOW, &master_mode);
    }
    // The program opens the slave itself; a descriptor kept here would hide
    // its close from the master end.
    ::close(slave);
    slave_path_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() { close_master(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master_ >= 0 && !slave_path_.empty(); }
  const std::string& slave_path() const { return slave_path_; }

  // Writes all bytes to the master end; false on a failure.
  bool write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n < 0 && errno == EAGAIN) {
        pollfd out{master_, POLLOUT, 0};
        ::poll(&out, 1, 1000);
        continue;
      }
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // The slave end has no opener any more (the program closed its port).
  bool slave_closed() const {
    pollfd in{master_, POLLIN, 0};
    return ::poll(&in, 1, 0) > 0 && (in.revents & POLLHUP) != 0;
  }
  bool wait_hang_up(int ms = 5000) const {
    return wait_until([this] { return slave_closed(); }, ms);
  }

  // The scale end goes away (a cable pulled).
  void close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string slave_path_;
};

}  // namespace test_pty
