// Dialogs for tests: every prompt is answered from a script the test wrote
// beforehand, and recorded.
//
//   dialogs.expect_message("添加检斤员失败").title("").icon(ui::Icon::None);
//   dialogs.expect_message("确认退出吗？").buttons(ui::Buttons::YesNo).answer(ui::kNo);
//   dialogs.expect_input("").title("新车种名称？").answer("货车");
//   dialogs.expect_save_file().proposed_name("sg2024年3月5日.dat").answer(path);
//   dialogs.expect_window<LoginWindow>([&](LoginWindow& w) { ...fill and click... });
//
// Prompts must come in the scripted order. A prompt that does not match the
// next expectation (kind, text, and whatever the expectation checks: title,
// icon, buttons, masking, filter, folder, proposed name) or comes when
// nothing is scripted fails the test, and gets a neutral answer (Cancel /
// No / empty / rejected). An answer that is not one of the box's buttons
// fails too. verify() fails the test for every expectation left unused; the
// window test fixture calls it at the end of each test.
//
// A scripted modal window is shown (modal, activated), handed to its
// callback, which fills and clicks it, and closed if the callback left it
// open; then run_modal returns its result, and the opener goes on.
#pragma once

#include <QDialog>

#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialogs.h"

namespace ui {

class ScriptedDialogs : public Dialogs {
 public:
  enum class Kind { Message, Input, OpenFile, SaveFile, Colour, Window };

  // One prompt as the program made it.
  struct Prompt {
    Kind kind = Kind::Message;
    std::string text;    // message text, input prompt
    std::string title;   // message, input and file dialog title
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    bool masked = false;
    std::string default_text;
    FileRequest file;
    std::string window;  // object name of a modal window
  };

  class Expectation {
   public:
    // Checks; an expectation checks only what it was told.
    Expectation& title(std::string t) { title_ = std::move(t); return *this; }
    Expectation& icon(Icon i) { icon_ = i; return *this; }
    Expectation& buttons(Buttons b) { buttons_ = b; return *this; }
    Expectation& masked(bool m) { masked_ = m; return *this; }
    Expectation& default_text(std::string t) { default_text_ = std::move(t); return *this; }
    Expectation& filter(std::string f) { filter_ = std::move(f); return *this; }
    Expectation& initial_folder(std::string f) { folder_ = std::move(f); return *this; }
    Expectation& proposed_name(std::string n) { name_ = std::move(n); return *this; }

    // Answers. A message box without an answer is answered OK (a box that
    // has no OK button then fails the test).
    Expectation& answer(int button) { button_ = button; return *this; }
    Expectation& answer(std::string text) { text_answer_ = std::move(text); return *this; }
    Expectation& answer(const char* text) { return answer(std::string(text)); }
    Expectation& answer(const QColor& colour) { colour_ = colour; return *this; }
    Expectation& cancel() { cancelled_ = true; return *this; }
    // A modal window's callback.
    Expectation& then(std::function<void(QDialog&)> fill) { fill_ = std::move(fill); return *this; }

   private:
    friend class ScriptedDialogs;
    Kind kind_ = Kind::Message;
    std::string text_;
    std::optional<std::string> title_;
    std::optional<Icon> icon_;
    std::optional<Buttons> buttons_;
    std::optional<bool> masked_;
    std::optional<std::string> default_text_, filter_, folder_, name_;
    std::optional<int> button_;
    std::string text_answer_;
    std::optional<QColor> colour_;
    bool cancelled_ = false;
    std::function<void(QDialog&)> fill_;
    std::function<bool(const QDialog&)> window_matches_;
  };

  ScriptedDialogs() = default;
  ~ScriptedDialogs() override;
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  Expectation& expect_message(std::string text);
  Expectation& expect_input(std::string prompt);
  Expectation& expect_open_file();
  Expectation& expect_save_file();
  Expectation& expect_colour();
  // A modal window by its object name (the station's windows are named
  // after their class: "LoginWindow").
  Expectation& expect_window(std::string object_name, std::function<void(QDialog&)> fill = {});
  // A modal window of class W (its callback gets it as a W).
  template <class W>
  Expectation& expect_window(std::function<void(W&)> fill) {
    Expectation& e = push(Kind::Window, W::staticMetaObject.className());
    e.window_matches_ = [](const QDialog& d) { return qobject_cast<const W*>(&d) != nullptr; };
    e.fill_ = [fill](QDialog& d) {
      if (W* w = qobject_cast<W*>(&d); w && fill) fill(*w);
    };
    return e;
  }

  // Every prompt made so far, in order, and the texts of the message boxes.
  const std::vector<Prompt>& prompts() const { return prompts_; }
  std::vector<std::string> messages() const;
  std::size_t pending() const { return expected_.size(); }

  // Fails the test for each unused expectation and forgets them.
  void verify();
  // Forgets expectations and the record without failing.
  void reset();

 protected:
  int do_message_box(const std::string& text, const std::string& title, Buttons buttons, Icon icon,
                     QWidget* parent) override;
  std::string do_input_box(const std::string& prompt, const std::string& title,
                           const std::string& default_text, bool masked, QWidget* parent) override;
  std::string do_open_file(const FileRequest& request, QWidget* parent) override;
  std::string do_save_file(const FileRequest& request, QWidget* parent) override;
  std::optional<QColor> do_choose_colour(const QColor& initial, QWidget* parent) override;
  int do_run_modal(QDialog& window) override;

 private:
  Expectation& push(Kind kind, std::string text);
  // The next expectation if it fits the prompt (else a failure and null).
  std::optional<Expectation> take(const Prompt& prompt);
  std::string file_dialog(Kind kind, const FileRequest& request);

  std::list<Expectation> expected_;
  std::vector<Prompt> prompts_;
};

// "message \"确认退出吗？\" titled \"\" (YesNo, Question)" and the like.
std::string describe(const ScriptedDialogs::Prompt& prompt);

}  // namespace ui
