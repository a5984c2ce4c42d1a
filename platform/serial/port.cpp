#include "platform/serial/port.h"

#include <QSerialPort>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serial {

namespace {

// How often an open port is checked for a hang-up that Qt does not report
// (a read of 0 bytes on a hung-up line is silent in some Qt versions).
constexpr int kHangUpCheckMs = 250;

std::string system_text(int error) { return std::strerror(error); }

QSerialPort::Parity qt_parity(Parity parity) {
  switch (parity) {
    case Parity::None: return QSerialPort::NoParity;
    case Parity::Odd: return QSerialPort::OddParity;
    case Parity::Even: return QSerialPort::EvenParity;
    case Parity::Mark: return QSerialPort::MarkParity;
    case Parity::Space: return QSerialPort::SpaceParity;
  }
  return QSerialPort::NoParity;
}

QSerialPort::StopBits qt_stop_bits(StopBits stop_bits) {
  // 1.5 is refused on Linux; see the header.
  return stop_bits == StopBits::Two ? QSerialPort::TwoStop : QSerialPort::OneStop;
}

QSerialPort::DataBits qt_data_bits(int bits) {
  switch (bits) {
    case 5: return QSerialPort::Data5;
    case 6: return QSerialPort::Data6;
    case 7: return QSerialPort::Data7;
    default: return QSerialPort::Data8;
  }
}

OpenResult failure(OpenError error, std::string detail) { return {error, std::move(detail)}; }

}  // namespace

Port::Port(QObject* parent) : QObject(parent), port_(new QSerialPort(this)), hang_up_check_(new QTimer(this)) {
  hang_up_check_->setInterval(kHangUpCheckMs);
  connect(hang_up_check_, &QTimer::timeout, this, [this] { check_hang_up(); });
  connect(port_, &QSerialPort::readyRead, this, [this] { read_all(); });
  connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
    if (!open_) return;
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) report_lost();
  });
}

Port::~Port() {
  open_ = false;
  if (port_->isOpen()) port_->close();
}

OpenResult Port::open(const std::string& device, const LineSettings& settings) {
  close();
  if (port_->isOpen()) port_->close();  // a close deferred by a delivery
  device_ = device;

  if (settings.baud_rate <= 0) return failure(OpenError::BadSetting, "baud rate " + std::to_string(settings.baud_rate));
  if (settings.data_bits < 5 || settings.data_bits > 8) {
    return failure(OpenError::BadSetting, "data bits " + std::to_string(settings.data_bits));
  }
  // The causes Qt does not tell apart (it reports a missing permission and a
  // device in use alike) are found before it opens.
  struct stat node {};
  if (device.empty()) return failure(OpenError::DeviceMissing, "no device");
  if (::stat(device.c_str(), &node) != 0) {
    const int error = errno;
    return failure(error == EACCES ? OpenError::NoPermission : OpenError::DeviceMissing, system_text(error));
  }
  if (::access(device.c_str(), R_OK) != 0) {
    const int error = errno;
    return failure(error == EACCES || error == EPERM ? OpenError::NoPermission : OpenError::BadSetting,
                   system_text(error));
  }

  port_->setPortName(QString::fromStdString(device));
  const bool accepted = port_->setBaudRate(settings.baud_rate) && port_->setDataBits(qt_data_bits(settings.data_bits)) &&
                        port_->setStopBits(qt_stop_bits(settings.stop_bits)) &&
                        port_->setParity(qt_parity(settings.parity)) &&
                        port_->setFlowControl(QSerialPort::NoFlowControl);
  if (!accepted) return failure(OpenError::BadSetting, port_->errorString().toStdString());

  if (!port_->open(QIODevice::ReadOnly)) {
    const QSerialPort::SerialPortError error = port_->error();
    const std::string detail = port_->errorString().toStdString();
    if (port_->isOpen()) port_->close();
    port_->clearError();
    switch (error) {
      case QSerialPort::DeviceNotFoundError: return failure(OpenError::DeviceMissing, detail);
      // Readable, as checked above: the device is taken (locked or opened
      // exclusively by another program).
      case QSerialPort::PermissionError: return failure(OpenError::Busy, detail);
      default: return failure(OpenError::BadSetting, detail);
    }
  }
  open_ = true;
  hang_up_check_->start();
  return {};
}

void Port::close() {
  open_ = false;
  lost_pending_ = false;
  hang_up_check_->stop();
  // Inside a delivery Qt is still in its read handler; the device is closed
  // once that has returned.
  if (delivering_) {
    close_after_delivery_ = true;
    return;
  }
  if (port_->isOpen()) port_->close();
}

bool Port::is_open() const { return open_; }

void Port::read_all() {
  if (!open_ || lost_pending_) return;
  const QByteArray bytes = port_->readAll();
  if (bytes.isEmpty()) return;
  delivering_ = true;
  emit received(bytes);
  delivering_ = false;
  if (close_after_delivery_) {
    close_after_delivery_ = false;
    QMetaObject::invokeMethod(
        this, [this] { if (!open_ && port_->isOpen()) port_->close(); }, Qt::QueuedConnection);
  }
}

void Port::report_lost() {
  if (lost_pending_) return;
  lost_pending_ = true;
  // Qt goes on reporting the error until the device is closed, which must
  // not happen inside its own read handler: close it and tell the owner
  // from the event loop.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!lost_pending_) return;  // closed meanwhile by the owner
        close();
        emit lost();
      },
      Qt::QueuedConnection);
}

void Port::check_hang_up() {
  if (!open_ || !port_->isOpen()) return;
  pollfd descriptor{static_cast<int>(port_->handle()), 0, 0};
  if (::poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) report_lost();
}

}  // namespace serial
