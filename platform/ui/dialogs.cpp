/*
 * Shows the program's prompts as modal Qt dialogs and translates between its own answer codes,
 * filters and paths and those Qt uses. One table, answers_of, says which buttons a set has, and
 * the default button, the escape answer and the reading of a click all come from it. The public
 * calls of Dialogs hold an ActivationReturn around each do_ method, so its destructor runs after
 * the dialog is gone. Consecutive prompts share the remembered window and its generation number,
 * which are unguarded and belong to the GUI thread.
 */
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <vector>

namespace ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The order matters: the first answer becomes the default button and the last is what
// escape_answer falls back on. The list is never empty, so front() and back() are valid.
std::vector<int> answers_of(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return {kOk};
    case Buttons::OkCancel: return {kOk, kCancel};
    case Buttons::AbortRetryIgnore: return {kAbort, kRetry, kIgnore};
    case Buttons::YesNoCancel: return {kYes, kNo, kCancel};
    case Buttons::YesNo: return {kYes, kNo};
    case Buttons::RetryCancel: return {kRetry, kCancel};
  }
  return {kOk};
}

QMessageBox::StandardButton standard_button(int answer) {
  switch (answer) {
    case kOk: return QMessageBox::Ok;
    case kCancel: return QMessageBox::Cancel;
    case kAbort: return QMessageBox::Abort;
    case kRetry: return QMessageBox::Retry;
    case kIgnore: return QMessageBox::Ignore;
    case kYes: return QMessageBox::Yes;
    case kNo: return QMessageBox::No;
  }
  return QMessageBox::NoButton;
}

QMessageBox::Icon qt_icon(Icon icon) {
  switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

// An active modal window comes before the active window, so a prompt raised from within a dialog
// is parented to that dialog. The result is null when the program has no active window.
QWidget* default_parent(QWidget* parent) {
  if (parent) return parent;
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// A dialog takes the activation once shown, as on Windows; without a
// window manager nothing else would give it the keyboard.
void activate_when_shown(QDialog& dialog) {
  // exec() blocks, so this is queued beforehand and runs inside the dialog's own event loop. With
  // the dialog as context, the call is dropped if the dialog is destroyed first, which keeps the
  // captured reference valid.
  QTimer::singleShot(0, &dialog, [&dialog] {
    if (dialog.isVisible()) dialog.activateWindow();
  });
}

// Folder "/data" and name "a.dat" give "/data/a.dat"; without a folder the result is just "a.dat",
// and without a name just the folder.
QString start_path(const Dialogs::FileRequest& request) {
  QString path = q(request.initial_folder);
  if (!request.proposed_name.empty()) {
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    path += q(request.proposed_name);
  }
  return path;
}

// The window a prompt that just closed gave the activation back to, until
// the event loop has run: the window system may not have made it active
// yet, and a prompt opened meanwhile belongs to it too.
QPointer<QWidget>& returning_to() {
  // A QPointer becomes null by itself if the window is destroyed in the meantime.
  static QPointer<QWidget> window;
  return window;
}
// Lets only the latest timer clear returning_to(). If two guards end before the event loop runs,
// as generations 1 and 2, the timer of 1 finds 2 and leaves the window in place.
int returning_generation = 0;

}  // namespace

ActivationReturn::ActivationReturn() {
  QWidget* active = QApplication::activeWindow();
  QWidget* returning = returning_to();
  window_ = returning && returning->isVisible() ? returning : active;
}

ActivationReturn::~ActivationReturn() {
  QWidget* window = window_;
  // The window may have been destroyed or hidden while the prompt was open; then nothing is
  // remembered or activated.
  if (!window || !window->isVisible()) return;
  returning_to() = window;
  const int generation = ++returning_generation;
  QTimer::singleShot(0, window, [generation] {
    if (generation == returning_generation) returning_to() = nullptr;
  });
  if (QApplication::activeWindow() == window) return;
  window->raise();
  window->activateWindow();
}

bool is_button_of(Buttons buttons, int answer) {
  for (int a : answers_of(buttons)) {
    if (a == answer) return true;
  }
  return false;
}

int escape_answer(Buttons buttons) {
  const std::vector<int> answers = answers_of(buttons);
  // Cancel is searched for through the whole set before No, so YesNoCancel gives kCancel and YesNo
  // gives kNo.
  for (int preferred : {kCancel, kNo}) {
    for (int a : answers) {
      if (a == preferred) return a;
    }
  }
  // Sets with neither end here: Ok gives kOk, AbortRetryIgnore gives kIgnore.
  return answers.back();
}

const char* to_string(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return "Ok";
    case Buttons::OkCancel: return "OkCancel";
    case Buttons::AbortRetryIgnore: return "AbortRetryIgnore";
    case Buttons::YesNoCancel: return "YesNoCancel";
    case Buttons::YesNo: return "YesNo";
    case Buttons::RetryCancel: return "RetryCancel";
  }
  return "?";
}

const char* to_string(Icon icon) {
  switch (icon) {
    case Icon::None: return "None";
    case Icon::Critical: return "Critical";
    case Icon::Question: return "Question";
    case Icon::Warning: return "Warning";
    case Icon::Information: return "Information";
  }
  return "?";
}

std::string qt_file_filter(const std::string& windows_filter) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : windows_filter) {
    if (c == '|') {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // Text after the last bar still counts as a part; a closing bar adds none.
  if (!current.empty()) parts.push_back(current);

  std::string result;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    const std::string& description = parts[i];
    // With an odd number of parts the last description has no patterns and is written alone.
    std::string patterns = i + 1 < parts.size() ? parts[i + 1] : std::string();
    for (char& c : patterns) {
      if (c == ';') c = ' ';
    }
    if (description.empty() && patterns.empty()) continue;
    if (!result.empty()) result += ";;";
    if (patterns.empty()) {
      result += description;
    } else if (description.empty()) {
      result += patterns;
    } else {
      result += description + " (" + patterns + ")";
    }
  }
  return result;
}

int QtDialogs::do_message_box(const std::string& text, const std::string& title, Buttons buttons,
                              Icon icon, QWidget* parent) {
  QMessageBox box(default_parent(parent));
  box.setWindowTitle(q(title));
  box.setTextFormat(Qt::PlainText);  // texts may hold what a user typed
  box.setText(q(text));
  box.setIcon(qt_icon(icon));
  QMessageBox::StandardButtons set;
  for (int a : answers_of(buttons)) set |= standard_button(a);
  box.setStandardButtons(set);
  box.setDefaultButton(standard_button(answers_of(buttons).front()));
  // Set explicitly so that Esc agrees with escape_answer instead of Qt's own choice of button.
  box.setEscapeButton(standard_button(escape_answer(buttons)));
  activate_when_shown(box);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  if (!clicked) return escape_answer(buttons);
  for (int a : answers_of(buttons)) {
    if (box.button(standard_button(a)) == clicked) return a;
  }
  return escape_answer(buttons);
}

std::string QtDialogs::do_input_box(const std::string& prompt, const std::string& title,
                                    const std::string& default_text, bool masked, QWidget* parent) {
  QInputDialog dialog(default_parent(parent));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(q(title));
  dialog.setLabelText(q(prompt));
  dialog.setTextValue(q(default_text));
  dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  activate_when_shown(dialog);
  // Cancelling and accepting an empty text both return "", so a caller cannot tell them apart.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.textValue().toStdString();
}

std::string QtDialogs::do_open_file(const FileRequest& request, QWidget* parent) {
  return QFileDialog::getOpenFileName(default_parent(parent), q(request.title), start_path(request),
                                      q(qt_file_filter(request.filter)))
      .toStdString();
}

std::string QtDialogs::do_save_file(const FileRequest& request, QWidget* parent) {
  return QFileDialog::getSaveFileName(default_parent(parent), q(request.title), start_path(request),
                                      q(qt_file_filter(request.filter)))
      .toStdString();
}

std::optional<QColor> QtDialogs::do_choose_colour(const QColor& initial, QWidget* parent) {
  const QColor chosen = QColorDialog::getColor(initial, default_parent(parent));
  // Qt reports a cancelled colour dialog as an invalid colour.
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

int QtDialogs::do_run_modal(QDialog& window) { return window.exec(); }

}  // namespace ui
