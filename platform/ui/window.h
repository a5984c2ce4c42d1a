// The base of the station's windows (everything but the main window).
//
// A QDialog, so that the dialog seam can run it modally, with the station's
// rules: Esc closes nothing unless the window says so, Enter clicks nothing
// (buttons are never default buttons), and a window may refuse close
// requests altogether.
#pragma once

#include <QDialog>

#include <functional>

namespace ui {

class Window : public QDialog {
  Q_OBJECT
 public:
  explicit Window(QWidget* parent = nullptr);

  // The design size of the window's client area; the window keeps it.
  void set_design_size(int width, int height);

  // A window that is not closable has no close button and ignores close
  // requests (title bar, Alt+F4); only its own code ends it (accept(),
  // reject(), done()).
  void set_closable(bool closable);
  bool closable() const { return closable_; }

  // Asked on every close request of a closable window; false keeps it open.
  std::function<bool()> may_close;

  // Esc that no control of the window took is a close request, as the
  // window's close button makes one (a window whose Esc means nothing else).
  void set_escape_closes(bool on) { escape_closes_ = on; }
  bool escape_closes() const { return escape_closes_; }

 signals:
  // Shown (each time the program shows it), shown for the first time,
  // activated for the first time.
  void shown();
  void first_shown();
  void first_activated();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool closable_ = true;
  bool escape_closes_ = false;
  bool shown_once_ = false;
  bool activated_once_ = false;
};

}  // namespace ui
