// The serial port on pseudo-terminals: bytes in order, the line settings
// that reach the device, every cause of a failed open, a lost port, and the
// device closed on every way out.
#include "platform/serial/port.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "testing/serial_pty.h"

namespace {

using serial::LineSettings;
using serial::OpenError;
using serial::Parity;
using serial::Port;
using serial::StopBits;
using test_pty::wait_until;

// Collects what a port hands on.
struct Received {
  explicit Received(Port& port) {
    // The lambda keeps this object's address, so a Received must stay where it was built, and the
    // port must hand on nothing once it is gone.
    QObject::connect(&port, &Port::received, &port, [this](const QByteArray& bytes) {
      text += bytes.toStdString();
      ++chunks;
    });
  }
  std::string text;
  int chunks = 0;
};

// The line as the device has it: read on a descriptor of our own (only
// root gets one while the port holds the device exclusively).
std::optional<termios> line_of(const std::string& device) {
  // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and O_NONBLOCK
  // keeps the open from waiting for a carrier. While the port holds the device exclusively, an
  // ordinary user's open fails here, and the caller then skips its line checks.
  const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  termios mode{};
  const bool ok = ::tcgetattr(fd, &mode) == 0;
  ::close(fd);
  if (!ok) return std::nullopt;
  return mode;
}

TEST(SerialPort, HandsOnEveryByteInArrivalOrder) {
  test_pty::Pty pty;
  ASSERT_TRUE(pty.ok());
  Port port;
  Received got(port);
  ASSERT_TRUE(port.open(pty.slave_path(), {}).ok());
  EXPECT_TRUE(port.is_open());
  EXPECT_EQ(port.device(), pty.slave_path());

  std::string sent;
  // 2000 bytes run through the 256 values seven times and then 208 further, so a lost, doubled or
  // swapped piece shifts the pattern and shows in the comparison.
  for (int i = 0; i < 2000; ++i) sent += static_cast<char>(i % 256);  // every byte value, 0 included
  // Pieces of 37 bytes do not line up with the 256-byte pattern: 54 full ones make 1998 bytes, and
  // the 55th carries the last 2.
  for (std::size_t at = 0; at < sent.size(); at += 37) {
    ASSERT_TRUE(pty.write(std::string_view(sent).substr(at, 37)));
    // Runs the event loop at every tenth piece, the first included, so that reads fall between
    // writes and the bytes reach the port in several chunks.
    if (at % 370 == 0) QCoreApplication::processEvents();
  }
  // The wait ends on ">=", so surplus bytes do not hold it up; the exact comparison below catches
  // them.
  EXPECT_TRUE(wait_until([&] { return got.text.size() >= sent.size(); }));
  EXPECT_EQ(got.text, sent);
}

struct LineCase {
  LineSettings settings;
  speed_t speed;
  bool two_stop_bits;
  tcflag_t parity_bits;  // of PARENB | PARODD | CMSPAR
};

class SerialLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SerialLineTest, ReachesTheDevice) {
  const LineCase& c = GetParam();
  test_pty::Pty pty;
  ASSERT_TRUE(pty.ok());
  Port port;
  Received got(port);
  const serial::OpenResult opened = port.open(pty.slave_path(), c.settings);
  ASSERT_TRUE(opened.ok()) << opened.detail;

  const std::optional<termios> line = line_of(pty.slave_path());
  // Without a readable line the termios checks are left out and the test rests on the bytes alone.
  if (line) {
    // A pseudo-terminal keeps the speed, the stop bits and the kind of
    // parity; it forces 8 data bits and parity off, so those two cannot be
    // seen here.
    EXPECT_EQ(cfgetispeed(&*line), c.speed);
    // CSTOPB has only two states, one stop bit or two, so the OneAndHalf case expects it clear.
    EXPECT_EQ((line->c_cflag & CSTOPB) != 0, c.two_stop_bits);
    // PARENB is masked out on both sides because the pseudo-terminal clears it. Mark must still
    // show PARODD and CMSPAR, Space only CMSPAR; Even comes down to 0 and looks the same as None.
    EXPECT_EQ(line->c_cflag & (PARODD | CMSPAR), c.parity_bits & (PARODD | CMSPAR));
    EXPECT_NE(line->c_cflag & CREAD, 0u);
  }
  // Whatever the line, bytes arrive as sent.
  ASSERT_TRUE(pty.write("=04321000"));
  EXPECT_TRUE(wait_until([&] { return got.text == "=04321000"; }));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SerialLineTest,
    ::testing::Values(LineCase{{9600, 8, StopBits::One, Parity::None}, B9600, false, 0},
                      LineCase{{1200, 7, StopBits::Two, Parity::Even}, B1200, true, PARENB},
                      LineCase{{2400, 7, StopBits::One, Parity::Odd}, B2400, false, PARENB | PARODD},
                      LineCase{{4800, 6, StopBits::One, Parity::Mark}, B4800, false, PARENB | PARODD | CMSPAR},
                      LineCase{{19200, 8, StopBits::One, Parity::Space}, B19200, false, PARENB | CMSPAR},
                      // 1.5 stop bits are opened as one.
                      LineCase{{115200, 8, StopBits::OneAndHalf, Parity::None}, B115200, false, 0}));

// The text in what becomes the test's name, so it must differ from case to case.
struct RefusedCase {
  const char* what;
  LineSettings settings;
};

class SerialRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

// These settings fail the range checks at the top of Port::open(), before the device is touched,
// so slave_closed() can be asked at once without waiting.
TEST_P(SerialRefusedTest, FailsAndLeavesTheDeviceClosed) {
  test_pty::Pty pty;
  ASSERT_TRUE(pty.ok());
  Port port;
  const serial::OpenResult opened = port.open(pty.slave_path(), GetParam().settings);
  EXPECT_EQ(opened.error, OpenError::BadSetting) << opened.detail;
  EXPECT_FALSE(port.is_open());
  EXPECT_TRUE(pty.slave_closed());
}

INSTANTIATE_TEST_SUITE_P(Settings, SerialRefusedTest,
                         ::testing::Values(RefusedCase{"baud 0", {0, 8, StopBits::One, Parity::None}},
                                           RefusedCase{"negative baud", {-9600, 8, StopBits::One, Parity::None}},
                                           RefusedCase{"data bits 0", {9600, 0, StopBits::One, Parity::None}},
                                           RefusedCase{"data bits 9", {9600, 9, StopBits::One, Parity::None}}),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& c : name) {
                             // gtest accepts only letters, digits and underscores in these names:
                             // "negative baud" becomes "negative_baud".
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

TEST(SerialPort, TellsWhyItCannotOpen) {
  Port port;
  EXPECT_EQ(port.open("/dev/no-such-serial-device", {}).error, OpenError::DeviceMissing);
  EXPECT_EQ(port.open("/no/such/folder/ttyS0", {}).error, OpenError::DeviceMissing);
  // An empty path is turned down before stat() is called; the two paths above fail in stat()
  // itself.
  EXPECT_EQ(port.open("", {}).error, OpenError::DeviceMissing);

  // A file that is no terminal.
  char plain[] = "/tmp/station-serial-XXXXXX";
  // mkstemp() writes the final name into the array, which is why plain is not a pointer to a
  // literal. The file belongs to the user and is readable, so it passes the stat() and access()
  // checks and the refusal comes from opening it as a serial port.
  const int fd = ::mkstemp(plain);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(port.open(plain, {}).error, OpenError::BadSetting);
  std::remove(plain);
  EXPECT_FALSE(port.is_open());
}

TEST(SerialPort, SecondOpenerFindsTheDeviceBusy) {
  test_pty::Pty pty;
  ASSERT_TRUE(pty.ok());
  Port first;
  Received got(first);
  ASSERT_TRUE(first.open(pty.slave_path(), {}).ok());
  Port second;
  // The device is readable, so a permission error from Qt is taken to mean that someone else holds
  // it. That also covers two ports within one process, as here.
  EXPECT_EQ(second.open(pty.slave_path(), {}).error, OpenError::Busy);
  EXPECT_FALSE(second.is_open());
  // The first keeps reading.
  ASSERT_TRUE(pty.write("abc"));
  EXPECT_TRUE(wait_until([&] { return got.text == "abc"; }));
  // Once it has closed, the device is free again.
  first.close();
  // first.close() ran outside a delivery and so closed the device directly; no event has to run
  // before the second open.
  EXPECT_TRUE(second.open(pty.slave_path(), {}).ok());
}

TEST(SerialPort, DeviceWithoutPermission) {
  // Permission bits do not stop root: access() would succeed and the cause tested here would not
  // arise.
  if (::geteuid() == 0) GTEST_SKIP() << "root may open any device";
  test_pty::Pty pty;
  ASSERT_TRUE(pty.ok());
  // With mode 0 stat() still succeeds, since it needs no right on the node itself; access() is the
  // call that fails, with EACCES.
  ASSERT_EQ(::chmod(pty.slave_path().c_str(), 0), 0);
  Port port;
  EXPECT_EQ(port.open(pty.slave_path(), {}).error, OpenError::NoPermission);
  EXPECT_FALSE(port.is_open());
}

TEST(SerialPort, LostWhenTheOtherEndGoesAway) {
  test_pty::Pty pty;
  ASSERT_TRUE(pty.ok());
  Port port;
  Received got(port);
  QSignalSpy lost(&port, &Port::lost);
  ASSERT_TRUE(port.open(pty.slave_path(), {}).ok());
  ASSERT_TRUE(pty.write("12"));
  // The bytes must be in before the other end closes, or the test would depend on whether the read
  // or the hang-up is noticed first.
  ASSERT_TRUE(wait_until([&] { return got.text == "12"; }));

  // The loss is noticed either through Qt's read error or through the port's own timed poll. Both
  // lead to report_lost(), which closes the port and emits lost() from the event loop, so the test
  // has to wait.
  pty.close_master();
  EXPECT_TRUE(wait_until([&] { return lost.count() > 0; }));
  EXPECT_FALSE(port.is_open());
  // Once only, however long the events run on.
  wait_until([] { return false; }, 300);
  // After the loss open_ is false and the timer is stopped, so neither source can report a second
  // time.
  EXPECT_EQ(lost.count(), 1);
  EXPECT_EQ(got.text, "12");
}

TEST(SerialPort, ClosedPortHandsOnNothingAndFreesTheDevice) {
  test_pty::Pty pty;
  ASSERT_TRUE(pty.ok());
  QSignalSpy* lost = nullptr;
  {
    Port port;
    Received got(port);
    lost = new QSignalSpy(&port, &Port::lost);
    ASSERT_TRUE(port.open(pty.slave_path(), {}).ok());
    EXPECT_FALSE(pty.slave_closed());
    port.close();
    EXPECT_TRUE(pty.wait_hang_up());
    ASSERT_TRUE(pty.write("late"));
    // The condition is never true, so this runs events for the whole time and gives a stray
    // delivery the chance to show up.
    wait_until([] { return false; }, 200);
    EXPECT_EQ(got.text, "");
    EXPECT_EQ(lost->count(), 0) << "a close of our own is no loss";
    delete lost;

    // Opened again; the destructor closes it.
    ASSERT_TRUE(port.open(pty.slave_path(), {}).ok());
    EXPECT_FALSE(pty.slave_closed());
  }
  // The destructor closes the device itself and queues nothing, since a queued call would not run
  // once the port is gone.
  EXPECT_TRUE(pty.wait_hang_up());
}

TEST(SerialPort, CloseInsideADeliveryStopsAtOnce) {
  test_pty::Pty pty;
  ASSERT_TRUE(pty.ok());
  Port port;
  int deliveries = 0;
  // Closing from the handler takes the deferred path: close() clears open_ at once but only marks
  // the device, and read_all() queues the real close after the handler returns.
  QObject::connect(&port, &Port::received, &port, [&](const QByteArray&) {
    ++deliveries;
    port.close();
  });
  ASSERT_TRUE(port.open(pty.slave_path(), {}).ok());
  ASSERT_TRUE(pty.write("first"));
  ASSERT_TRUE(wait_until([&] { return deliveries > 0; }));
  EXPECT_FALSE(port.is_open());
  // The device is released later than is_open() turns false, hence a wait here and not an
  // immediate check.
  EXPECT_TRUE(pty.wait_hang_up());
  EXPECT_EQ(deliveries, 1);
}

}  // namespace
