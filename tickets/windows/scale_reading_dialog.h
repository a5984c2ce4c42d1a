// "电子秤显示器": reads the scale on its serial port with the saved settings,
// shows each frame's weight, and hands the weight back once the clerk
// accepts it, which the reading's steadiness allows.
//
// Opened over any window that needs a weight (the purchase ticket window,
// the outbound weighing window) through take_scale_weight; it knows nothing
// of its opener. The dialog is prepared hidden and shown only when its port
// has opened. Every way out (确认, 取消, the close box, a lost port,
// destruction) closes the port; only 确认 hands a weight back.
#pragma once

#include <QByteArray>

#include <optional>
#include <string>

#include "platform/serial/port.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"
#include "tickets/scale_frames.h"

namespace tickets {

class ScaleReadingDialog : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 366;
  static constexpr int kDesignHeight = 183;

  ScaleReadingDialog(shell::Station& station, QWidget* opener);
  ~ScaleReadingDialog() override;

  // Reads the settings afresh from config.ini and opens the port. False when
  // the port did not open: the message has been shown, nothing is taken,
  // and the dialog must not be shown.
  bool start_scale_reading();

  // What the port received, byte by byte in order: frames, the reading shown,
  // and its steadiness.
  void take_scale_bytes(const QByteArray& bytes);
  // 确认_按钮: the reading shown is the weight.
  void accept_scale_weight();
  // 取消_按钮: no weight.
  void cancel_scale_weight();

  // The reading 确认 took; nullopt until then and after any other way out.
  const std::optional<int>& accepted_weight() const { return accepted_weight_; }

  ui::Label* 标签1;
  ui::Button* 确认_按钮;
  ui::Button* 取消_按钮;
  serial::Port* 端口1;

  void done(int result) override;

 private:
  void show_reading(int reading);
  void lose_port();

  ScaleSteadiness& steadiness_;
  FrameAssembler frames_;
  // The reading 标签1 shows (none before the first frame), and what 确认 took.
  std::optional<int> shown_reading_;
  std::optional<int> accepted_weight_;
};

// The steadiness of the scale readings, one for the run.
ScaleSteadiness& scale_steadiness(shell::Station& station);

// Runs ScaleReadingDialog modally over `opener` and gives the weight taken
// as its decimal text; nullopt when none was.
std::optional<std::string> take_scale_weight(shell::Station& station, QWidget& opener);

}  // namespace tickets
