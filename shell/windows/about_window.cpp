/*
 * Builds a fixed-size window with one centred white caption over a painted background. The
 * constructor sets up the label once; paintEvent draws the gradient under it again at each
 * repaint.
 */
#include "shell/windows/about_window.h"

#include <QLinearGradient>
#include <QPainter>

#include "platform/ui/layout.h"

namespace shell {

AboutWindow::AboutWindow(QWidget* parent) : ui::Window(parent) {
  setObjectName("AboutWindow");
  setWindowTitle("关于");
  set_design_size(496, 360);

  ui::place_controls(this, {{透明标签1, "透明标签1", "Quillane系统", 0, 130, 496, 60}});
  透明标签1->setAlignment(Qt::AlignCenter);
  QFont font = 透明标签1->font();
  font.setPixelSize(32);
  font.setBold(true);
  透明标签1->setFont(font);
  QPalette palette = 透明标签1->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  透明标签1->setPalette(palette);
}

void AboutWindow::paintEvent(QPaintEvent*) {
  // The picture: fields under a blue sky, drawn, so no file is needed.
  QPainter painter(this);
  QLinearGradient sky(0, 0, 0, height());
  sky.setColorAt(0.0, QColor(40, 90, 160));
  sky.setColorAt(0.65, QColor(120, 170, 220));
  // The stops at 0.65 and 0.66 squeeze the change from blue to yellow into a hundredth of the
  // height, about 4 pixels of 360, so it reads as a horizon and not as a blend.
  sky.setColorAt(0.66, QColor(200, 170, 60));
  sky.setColorAt(1.0, QColor(150, 120, 30));
  painter.fillRect(rect(), sky);
}

}  // namespace shell
