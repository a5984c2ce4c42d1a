// "关于": the program's name on a picture; no behaviour.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace shell {

class AboutWindow : public ui::Window {
  Q_OBJECT
 public:
  explicit AboutWindow(QWidget* parent = nullptr);

  ui::Label* 透明标签1;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace shell
