#include "platform/ui/window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

namespace ui {

Window::Window(QWidget* parent) : QDialog(parent) {
  setSizeGripEnabled(false);
  set_closable(true);
}

void Window::set_design_size(int width, int height) { setFixedSize(width, height); }

void Window::set_closable(bool closable) {
  closable_ = closable;
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (closable) flags |= Qt::WindowCloseButtonHint;
  setWindowFlags(flags);
}

void Window::keyPressEvent(QKeyEvent* event) {
  // Not QDialog's: it would close the window on Esc whatever the window,
  // and press the default button on Enter.
  if (escape_closes_ && closable_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Window::closeEvent(QCloseEvent* event) {
  if (!closable_ || (may_close && !may_close())) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void Window::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // the window system showing it again
  // A window the program shows takes the activation, as on Windows; without
  // a window manager nothing else would give it the keyboard.
  QMetaObject::invokeMethod(this, [this] { if (isVisible()) activateWindow(); }, Qt::QueuedConnection);
  emit shown();
  if (!shown_once_) {
    shown_once_ = true;
    emit first_shown();
  }
}

bool Window::event(QEvent* event) {
  const bool result = QDialog::event(event);
  if (event->type() == QEvent::WindowActivate && !activated_once_) {
    activated_once_ = true;
    emit first_activated();
  }
  return result;
}

}  // namespace ui
