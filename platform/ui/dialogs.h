// The one seam through which every window asks the user something: message
// boxes, input boxes, file dialogs, colour dialogs and modal windows.
//
// Windows never create a QMessageBox, QFileDialog ... themselves; they call
// the Dialogs of their Station. The program uses QtDialogs (real dialogs);
// tests use ScriptedDialogs, which answers from a script and records every
// prompt.
//
// When a prompt has closed, the window that was active when it opened is
// made the active window again, as on Windows, where the keyboard goes back
// to the window the user was working in. A window manager gives the
// activation to the prompt's parent instead, which need not be that window
// (the ticket print belongs to the main window, but the clerk prints from
// the ticket window and types the next ticket there).
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QDialog;

namespace ui {

// The buttons of a message box.
enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// The icon of a message box.
enum class Icon { None, Critical, Question, Warning, Information };

// Answers of a message box: the button pressed.
constexpr int kOk = 0;
constexpr int kCancel = 1;
constexpr int kAbort = 2;
constexpr int kRetry = 3;
constexpr int kIgnore = 4;
constexpr int kYes = 5;
constexpr int kNo = 6;

// Whether `answer` is one of the buttons of the set.
bool is_button_of(Buttons buttons, int answer);

// The answer given when a box is closed without one of its buttons (Esc or
// the title bar): Cancel or No where the box has them, else its only button.
int escape_answer(Buttons buttons);

// Names for messages and test output ("YesNo", "Question" ...).
const char* to_string(Buttons buttons);
const char* to_string(Icon icon);

// A file filter in the Windows form "数据文件 *.dat|*.dat|" (description and
// patterns alternating, patterns separated by ";") in Qt's form
// "数据文件 *.dat (*.dat)" (entries separated by ";;").
std::string qt_file_filter(const std::string& windows_filter);

// Keeps the window that is active when a prompt opens, and makes it the
// active window again when the prompt has closed (see above). A prompt that
// opens right after another one closed, before the window system has
// given the activation back, keeps the same window.
class ActivationReturn {
 public:
  ActivationReturn();
  ~ActivationReturn();
  ActivationReturn(const ActivationReturn&) = delete;
  ActivationReturn& operator=(const ActivationReturn&) = delete;

  // The window given back the activation; null when none was active.
  QWidget* window() const { return window_; }

 private:
  QPointer<QWidget> window_;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Parent null: the active window of the program.
  int message_box(const std::string& text, const std::string& title = {}, Buttons buttons = Buttons::Ok,
                  Icon icon = Icon::None, QWidget* parent = nullptr) {
    ActivationReturn back;
    return do_message_box(text, title, buttons, icon, parent);
  }

  // The text typed, or "" when the box was cancelled.
  std::string input_box(const std::string& prompt, const std::string& title,
                        const std::string& default_text = {}, bool masked = false,
                        QWidget* parent = nullptr) {
    ActivationReturn back;
    return do_input_box(prompt, title, default_text, masked, parent);
  }

  struct FileRequest {
    std::string title;
    std::string filter;          // Windows form, see qt_file_filter
    std::string initial_folder;  // "" : the current folder
    std::string proposed_name;   // the file name offered
  };

  // The chosen path, or "" when cancelled.
  std::string open_file(const FileRequest& request, QWidget* parent = nullptr) {
    ActivationReturn back;
    return do_open_file(request, parent);
  }
  std::string save_file(const FileRequest& request, QWidget* parent = nullptr) {
    ActivationReturn back;
    return do_save_file(request, parent);
  }

  // The colour chosen, or nullopt when cancelled.
  std::optional<QColor> choose_colour(const QColor& initial, QWidget* parent = nullptr) {
    ActivationReturn back;
    return do_choose_colour(initial, parent);
  }

  // Shows the window modally and waits until it is closed; its result
  // (QDialog::Accepted / Rejected or what the window set with done()).
  int run_modal(QDialog& window) {
    ActivationReturn back;
    return do_run_modal(window);
  }

 protected:
  virtual int do_message_box(const std::string& text, const std::string& title, Buttons buttons,
                             Icon icon, QWidget* parent) = 0;
  virtual std::string do_input_box(const std::string& prompt, const std::string& title,
                                   const std::string& default_text, bool masked, QWidget* parent) = 0;
  virtual std::string do_open_file(const FileRequest& request, QWidget* parent) = 0;
  virtual std::string do_save_file(const FileRequest& request, QWidget* parent) = 0;
  virtual std::optional<QColor> do_choose_colour(const QColor& initial, QWidget* parent) = 0;
  virtual int do_run_modal(QDialog& window) = 0;
};

// Real dialogs of Qt.
class QtDialogs : public Dialogs {
 protected:
  int do_message_box(const std::string& text, const std::string& title, Buttons buttons, Icon icon,
                     QWidget* parent) override;
  std::string do_input_box(const std::string& prompt, const std::string& title,
                           const std::string& default_text, bool masked, QWidget* parent) override;
  std::string do_open_file(const FileRequest& request, QWidget* parent) override;
  std::string do_save_file(const FileRequest& request, QWidget* parent) override;
  std::optional<QColor> do_choose_colour(const QColor& initial, QWidget* parent) override;
  int do_run_modal(QDialog& window) override;
};

}  // namespace ui
