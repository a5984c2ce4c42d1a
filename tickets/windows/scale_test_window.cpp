/*
 * Tries out the scale settings as they stand on the page, saved or not. start_scale_test converts
 * the page's texts and opens the port, and it must return true before the window is shown. Each
 * received chunk then feeds the frame assembler, which updates the large reading, and is echoed as
 * text below it. Nothing is handed back to the page, and the port is closed when the window
 * finishes or is destroyed.
 */
#include "tickets/windows/scale_test_window.h"

#include "shell/windows/station.h"
#include "tickets/windows/scale_port.h"

namespace tickets {

ScaleTestWindow::ScaleTestWindow(shell::Station& station, const UnsavedScaleSettings& page, QWidget* parent)
    : shell::StationWindow(station, parent), page_(page) {
  setObjectName("ScaleTestWindow");
  setWindowTitle("电子秤设置");
  set_design_size(kDesignWidth, kDesignHeight);

  place_controls({
      {标签1, "标签1", "0", 11, 10, 336, 72},
      {Text, "Text", "", 11, 94, 336, 232},
  });
  QFont digits = 标签1->font();
  digits.setPixelSize(48);
  digits.setBold(true);
  标签1->setFont(digits);
  标签1->setAlignment(Qt::AlignCenter);
  标签1->setFrameShape(QFrame::Panel);
  标签1->setFrameShadow(QFrame::Sunken);
  Text->set_read_only(true);
  QFont fixed(QStringLiteral("monospace"));
  // The hint lets Qt choose another fixed-width font where none is called monospace, so the echoed
  // bytes stay aligned.
  fixed.setStyleHint(QFont::Monospace);
  Text->setFont(fixed);

  端口232 = new serial::Port(this);
  端口232->setObjectName("端口232");
  connect(端口232, &serial::Port::received, this, [this](const QByteArray& bytes) { take_test_bytes(bytes); });
  connect(端口232, &serial::Port::lost, this, [this] {
    message(kScalePortLost);
    // Without its port the window has nothing more to show, so it closes after the message.
    close();
  });
}

// Needed when the opening failed: the window is then destroyed without done having run.
ScaleTestWindow::~ScaleTestWindow() { 端口232->close(); }

bool ScaleTestWindow::start_scale_test() {
  // The texts are read once, at the start; the test keeps these settings until the window is
  // closed.
  const ScaleSettings settings = convert_scale_settings(page_.unsaved_scale_settings());
  const std::string cause = open_scale_port(station(), *端口232, settings);
  if (!cause.empty()) {
    message(scale_port_failure("打开端口COM" + std::to_string(settings.port_number) + " 失败", cause));
    return false;
  }
  frames_.configure(settings);
  return true;
}

void ScaleTestWindow::take_test_bytes(const QByteArray& bytes) {
  const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // Each byte is shown before it is read into the frame; the text area gets
  // the chunk's bytes at once.
  const std::size_t taken = frames_.feed(all, [this](int reading) {
    标签1->setText(QString::number(reading));
    return 端口232->is_open();
  });
  // Echoes just the bytes that feed took: if it took 5 of 8, the last 3 do not appear.
  Text->append_text(QString::fromStdString(scale_echo_text(all.substr(0, taken))));
}

void ScaleTestWindow::done(int result) {
  端口232->close();
  shell::StationWindow::done(result);
}

}  // namespace tickets
