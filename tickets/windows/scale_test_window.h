// "电子秤设置": tries the scale settings as they stand on the settings page,
// saved or not, on the live scale: every byte received is shown in `Text`,
// and each frame's reading in 标签1 (no steadiness here).
//
// Opened modally over the settings window by the page's 测试 button; it is
// prepared hidden and shown only when its port has opened. Closing it
// closes the port.
#pragma once

#include <QByteArray>

#include "platform/serial/port.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"
#include "tickets/scale_frames.h"

namespace tickets {

// The scale settings of the settings page as the boxes show them.
class UnsavedScaleSettings {
 public:
  virtual ~UnsavedScaleSettings() = default;
  virtual ScaleSettingTexts unsaved_scale_settings() const = 0;
};

class ScaleTestWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 358;
  static constexpr int kDesignHeight = 347;

  ScaleTestWindow(shell::Station& station, const UnsavedScaleSettings& page, QWidget* parent);
  ~ScaleTestWindow() override;

  // Takes the page's settings and opens the port. False when it did not
  // open: the message has been shown and the window must not be shown.
  bool start_scale_test();
  // What the port received: shown byte by byte, and read into frames.
  void take_test_bytes(const QByteArray& bytes);

  ui::Label* 标签1;
  ui::MultiLineEditBox* Text;
  serial::Port* 端口232;

  void done(int result) override;

 private:
  const UnsavedScaleSettings& page_;
  FrameAssembler frames_;
};

}  // namespace tickets
