// A serial port that only receives, on Qt SerialPort.
//
// open() takes a device path (a /dev/tty... node, a /dev/serial/by-id link
// or a pseudo-terminal) and the line settings; every setting Qt refuses
// makes the open fail, with the port closed again, and the result says why.
// Received bytes are handed on in arrival order on the thread the port lives
// on (the GUI thread), as Qt delivers them: a chunk per read. A port that is
// lost while open (a read error or a hang-up: a USB adapter pulled out, the
// other end of a pseudo-terminal closed) closes itself and then says so,
// once.
//
// Line facts of this platform:
// - 1.5 stop bits, which Qt refuses on Linux, are opened as one stop bit. A
//   receiver checks only the first stop bit, so a sender using 1.5 is read
//   correctly.
// - Parity is set on the line, but input parity checking stays off (Qt's
//   choice): a byte received with a parity error is passed on as it came.
#pragma once

#include <QByteArray>
#include <QObject>

#include <string>

class QSerialPort;
class QTimer;

namespace serial {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

struct LineSettings {
  int baud_rate = 9600;  // bits per second, > 0
  int data_bits = 8;     // 5 to 8
  StopBits stop_bits = StopBits::One;
  Parity parity = Parity::None;
};

// Why an open failed.
enum class OpenError {
  None,
  DeviceMissing,  // no such device node
  NoPermission,   // the user may not read the device
  Busy,           // another program has the device open (or locked)
  BadSetting,     // a line setting the device refuses, or not a serial device
};

struct OpenResult {
  OpenError error = OpenError::None;
  std::string detail;  // the system's or Qt's own words, for a log or a test
  bool ok() const { return error == OpenError::None; }
};

class Port : public QObject {
  Q_OBJECT
 public:
  explicit Port(QObject* parent = nullptr);
  ~Port() override;  // closes the port

  // Opens the device for reading; an open port is closed first.
  OpenResult open(const std::string& device, const LineSettings& settings);
  // Closes the port; nothing is handed on afterwards. Safe to call at any
  // time, also from a handler of received().
  void close();
  bool is_open() const;
  // The device of the last open.
  const std::string& device() const { return device_; }

 signals:
  void received(const QByteArray& bytes);
  // The port was lost and has been closed.
  void lost();

 private:
  void read_all();
  void report_lost();
  void check_hang_up();

  QSerialPort* port_;
  QTimer* hang_up_check_;
  std::string device_;
  bool open_ = false;
  bool lost_pending_ = false;         // a loss seen, not yet handled
  bool delivering_ = false;           // inside received()
  bool close_after_delivery_ = false;  // close() was called inside received()
};

}  // namespace serial
