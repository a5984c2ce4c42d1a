/*
 * Answers a program's dialogs from a queue of expectations and keeps a record of each prompt. The
 * expect functions append to the queue; each overridden dialog function packs its arguments into a
 * Prompt and hands it to take(), which records it, compares it with the front of the queue and
 * gives back the expectation to answer from. Without a fitting expectation the caller gets a
 * neutral answer, so the program under test runs on after the failure is noted. Expectations
 * therefore have to be queued before the code that opens the dialogs runs.
 */
#include "testing/scripted_dialogs.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <sstream>

namespace ui {

namespace {

const char* kind_name(ScriptedDialogs::Kind kind) {
  switch (kind) {
    case ScriptedDialogs::Kind::Message: return "message box";
    case ScriptedDialogs::Kind::Input: return "input box";
    case ScriptedDialogs::Kind::OpenFile: return "open-file dialog";
    case ScriptedDialogs::Kind::SaveFile: return "save-file dialog";
    case ScriptedDialogs::Kind::Colour: return "colour dialog";
    case ScriptedDialogs::Kind::Window: return "modal window";
  }
  return "?";
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The object name wins; without one the class name is used with its namespaces cut off, so
// "ui::LoginWindow" (last "::" at 2) gives "LoginWindow" from position 4.
std::string window_name(const QDialog& window) {
  if (!window.objectName().isEmpty()) return window.objectName().toStdString();
  std::string name = window.metaObject()->className();
  const std::size_t colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

// An unset expectation checks nothing. Mismatches are collected rather than reported at once, so
// one failure can list everything that differs.
template <class T>
void check(std::vector<std::string>& problems, const char* what, const std::optional<T>& expected,
           const T& actual, std::string (*show)(const T&)) {
  if (expected && !(*expected == actual)) {
    problems.push_back(std::string(what) + " is " + show(actual) + ", the script expects " + show(*expected));
  }
}

// These wrappers share the exact signature that check() takes as a function pointer, so T is
// deduced alike from the expected value, the actual value and the printer.
std::string show_text(const std::string& s) { return quoted(s); }
std::string show_icon(const Icon& i) { return to_string(i); }
std::string show_buttons(const Buttons& b) { return to_string(b); }
std::string show_bool(const bool& b) { return b ? "true" : "false"; }

}  // namespace

// Builds the text used in failure messages, showing just the fields that the kind fills in: a
// masked input reads: input box "Code" titled "Login" (masked).
std::string describe(const ScriptedDialogs::Prompt& p) {
  std::ostringstream out;
  out << kind_name(p.kind) << ' ';
  switch (p.kind) {
    case ScriptedDialogs::Kind::Message:
      out << quoted(p.text) << " titled " << quoted(p.title) << " (" << to_string(p.buttons) << ", "
          << to_string(p.icon) << ")";
      break;
    case ScriptedDialogs::Kind::Input:
      out << quoted(p.text) << " titled " << quoted(p.title) << (p.masked ? " (masked)" : "");
      break;
    case ScriptedDialogs::Kind::OpenFile:
    case ScriptedDialogs::Kind::SaveFile:
      out << "titled " << quoted(p.file.title) << ", filter " << quoted(p.file.filter) << ", folder "
          << quoted(p.file.initial_folder) << ", name " << quoted(p.file.proposed_name);
      break;
    case ScriptedDialogs::Kind::Colour:
      break;
    case ScriptedDialogs::Kind::Window:
      out << quoted(p.window);
      break;
  }
  return out.str();
}

// A script that was never verified still fails the test here; after verify() or reset() the queue
// is empty and nothing is reported twice.
ScriptedDialogs::~ScriptedDialogs() {
  if (!expected_.empty()) verify();
}

// The returned reference lets the test chain further checks and answers onto the queued element.
// The list keeps it valid while other expectations are added or removed, but it dangles once
// take() pops this one or the queue is cleared.
ScriptedDialogs::Expectation& ScriptedDialogs::push(Kind kind, std::string text) {
  Expectation e;
  e.kind_ = kind;
  e.text_ = std::move(text);
  expected_.push_back(std::move(e));
  return expected_.back();
}

ScriptedDialogs::Expectation& ScriptedDialogs::expect_message(std::string text) {
  return push(Kind::Message, std::move(text));
}

ScriptedDialogs::Expectation& ScriptedDialogs::expect_input(std::string prompt) {
  return push(Kind::Input, std::move(prompt));
}

ScriptedDialogs::Expectation& ScriptedDialogs::expect_open_file() { return push(Kind::OpenFile, {}); }

ScriptedDialogs::Expectation& ScriptedDialogs::expect_save_file() { return push(Kind::SaveFile, {}); }

ScriptedDialogs::Expectation& ScriptedDialogs::expect_colour() { return push(Kind::Colour, {}); }

ScriptedDialogs::Expectation& ScriptedDialogs::expect_window(std::string object_name,
                                                             std::function<void(QDialog&)> fill) {
  Expectation& e = push(Kind::Window, object_name);
  // Matching goes through window_name(), so a window without an object name can be expected by its
  // bare class name.
  e.window_matches_ = [object_name](const QDialog& d) { return window_name(d) == object_name; };
  e.fill_ = std::move(fill);
  return e;
}

// Includes boxes that were unscripted or did not match, since take() records a prompt before
// judging it.
std::vector<std::string> ScriptedDialogs::messages() const {
  std::vector<std::string> texts;
  for (const Prompt& p : prompts_) {
    if (p.kind == Kind::Message) texts.push_back(p.text);
  }
  return texts;
}

void ScriptedDialogs::verify() {
  for (const Expectation& e : expected_) {
    ADD_FAILURE() << "scripted " << kind_name(e.kind_) << ' ' << quoted(e.text_) << " was never shown";
  }
  // Clearing makes a second call, such as the destructor's, report nothing.
  expected_.clear();
}

void ScriptedDialogs::reset() {
  expected_.clear();
  prompts_.clear();
}

std::optional<ScriptedDialogs::Expectation> ScriptedDialogs::take(const Prompt& p) {
  prompts_.push_back(p);
  if (expected_.empty()) {
    ADD_FAILURE() << "unscripted " << describe(p);
    return std::nullopt;
  }
  const Expectation& e = expected_.front();
  std::vector<std::string> problems;
  // With the wrong kind the remaining fields are not comparable, so this is the one problem
  // reported.
  if (e.kind_ != p.kind) {
    problems.push_back(std::string("the script expects a ") + kind_name(e.kind_) + ' ' + quoted(e.text_));
  } else if (p.kind == Kind::Window) {
    if (p.window != e.text_) problems.push_back("the script expects the window " + quoted(e.text_));
  } else {
    if (p.kind == Kind::Message || p.kind == Kind::Input) {
      check(problems, "the text", std::optional<std::string>(e.text_), p.text, show_text);
    }
    // File prompts carry their title inside the request and leave p.title empty.
    const std::string& title = (p.kind == Kind::OpenFile || p.kind == Kind::SaveFile) ? p.file.title : p.title;
    check(problems, "the title", e.title_, title, show_text);
    // These checks run whatever the kind is, and a field the prompt does not have keeps its
    // default: masked(true) on a file dialog fails, because p.masked stays false there.
    check(problems, "the icon", e.icon_, p.icon, show_icon);
    check(problems, "the buttons", e.buttons_, p.buttons, show_buttons);
    check(problems, "masking", e.masked_, p.masked, show_bool);
    check(problems, "the default text", e.default_text_, p.default_text, show_text);
    check(problems, "the filter", e.filter_, p.file.filter, show_text);
    check(problems, "the initial folder", e.folder_, p.file.initial_folder, show_text);
    check(problems, "the proposed name", e.name_, p.file.proposed_name, show_text);
  }
  if (!problems.empty()) {
    std::string all;
    for (const std::string& s : problems) all += "\n  " + s;
    ADD_FAILURE() << describe(p) << " does not match the script:" << all;
    // The expectation stays at the front. With A and B scripted and X, A, B shown, X fails and A
    // and B still match; an A that never comes blocks all that follow and is reported by verify().
    return std::nullopt;
  }
  // Copied before the pop, because e refers to the element that pop_front() destroys.
  Expectation taken = e;
  expected_.pop_front();
  return taken;
}

int ScriptedDialogs::do_message_box(const std::string& text, const std::string& title, Buttons buttons,
                                    Icon icon, QWidget*) {
  Prompt p;
  p.kind = Kind::Message;
  p.text = text;
  p.title = title;
  p.buttons = buttons;
  p.icon = icon;
  const std::optional<Expectation> e = take(p);
  if (!e) return escape_answer(buttons);
  // OK is the default answer, so a YesNo box scripted without one ends in the failure below and
  // gets the escape answer.
  const int answer = e->button_.value_or(kOk);
  if (!is_button_of(buttons, answer)) {
    ADD_FAILURE() << "the script answers " << answer << " to " << describe(p)
                  << ", which has no such button";
    return escape_answer(buttons);
  }
  return answer;
}

std::string ScriptedDialogs::do_input_box(const std::string& prompt, const std::string& title,
                                          const std::string& default_text, bool masked, QWidget*) {
  Prompt p;
  p.kind = Kind::Input;
  p.text = prompt;
  p.title = title;
  p.default_text = default_text;
  p.masked = masked;
  const std::optional<Expectation> e = take(p);
  // Cancelling and an expectation with no answer both yield an empty string, so the caller cannot
  // tell them apart.
  if (!e || e->cancelled_) return {};
  return e->text_answer_;
}

// Shared by the open and save dialogs. The scripted path is returned as it is; the disk is not
// touched here.
std::string ScriptedDialogs::file_dialog(Kind kind, const FileRequest& request) {
  Prompt p;
  p.kind = kind;
  p.file = request;
  const std::optional<Expectation> e = take(p);
  if (!e || e->cancelled_) return {};
  return e->text_answer_;
}

std::string ScriptedDialogs::do_open_file(const FileRequest& request, QWidget*) {
  return file_dialog(Kind::OpenFile, request);
}

std::string ScriptedDialogs::do_save_file(const FileRequest& request, QWidget*) {
  return file_dialog(Kind::SaveFile, request);
}

// The initial colour is neither recorded nor checked. An expectation without a colour answer gives
// nullopt, just as cancel() does.
std::optional<QColor> ScriptedDialogs::do_choose_colour(const QColor&, QWidget*) {
  Prompt p;
  p.kind = Kind::Colour;
  const std::optional<Expectation> e = take(p);
  if (!e || e->cancelled_) return std::nullopt;
  return e->colour_;
}

int ScriptedDialogs::do_run_modal(QDialog& window) {
  Prompt p;
  p.kind = Kind::Window;
  p.window = window_name(window);
  // A window expected by class is recorded under that class's name.
  if (!expected_.empty() && expected_.front().kind_ == Kind::Window && expected_.front().window_matches_ &&
      expected_.front().window_matches_(window)) {
    // take() compares names only, so a window accepted by its class takes the expectation's text
    // as its name; otherwise an object name differing from the class name would be a mismatch.
    p.window = expected_.front().text_;
  }
  const std::optional<Expectation> e = take(p);
  if (!e) return QDialog::Rejected;

  // The callback or the events processed around it may delete the window; the guard turns null
  // then, and the window must not be touched any more.
  QPointer<QDialog> guard(&window);
  window.setModal(true);
  window.show();
  window.raise();
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window, 2000)) {
    // This failure does not stop the run: the callback is still called, so the program can go on.
    ADD_FAILURE() << "the modal window " << quoted(p.window) << " did not become active";
  }
  QCoreApplication::processEvents();
  if (e->fill_ && guard) e->fill_(window);
  QCoreApplication::processEvents();
  if (!guard) return QDialog::Rejected;
  // A window the callback already closed is hidden, so both lines are skipped and its result, such
  // as Accepted, survives. reject() is for a window that is still visible after close(), for
  // instance because it ignored the close event.
  if (window.isVisible()) window.close();
  if (window.isVisible()) window.reject();
  // What a window manager does when a modal window closes (the offscreen
  // platform does not): the window it belongs to, its parent, becomes the
  // active window, whichever window opened it. Giving the activation back
  // to the opener is the seam's own work.
  QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  // A hidden parent could not become active, and waiting for it would end in a false failure.
  if (parent && parent->isVisible()) {
    parent->activateWindow();
    if (!QTest::qWaitForWindowActive(parent, 1000)) {
      ADD_FAILURE() << "the parent of " << quoted(p.window) << " did not become active";
    }
  }
  return window.result();
}

}  // namespace ui
