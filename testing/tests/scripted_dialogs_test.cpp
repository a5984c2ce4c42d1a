/*
 * Checks the scripted dialogs from both sides: prompts that follow the script get the scripted
 * answers, and prompts that stray from it fail the test that made them. A test queues expectations
 * on its own ScriptedDialogs, calls the prompts as the program would, then compares the answers
 * and the record. Failures that are meant to happen are caught with EXPECT_NONFATAL_FAILURE, which
 * passes when exactly one non-fatal failure containing the given text comes up. Modal windows go
 * through run_modal with a small dialog defined here, and the last test drives a colour picker
 * that was handed the same object.
 */
#include <QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "testing/scripted_dialogs.h"
#include "platform/ui/window.h"

namespace {

// The Q_OBJECT macro gives this dialog the meta-object that expect_window uses for its class name
// and its cast; because the class lives in a .cpp file, the .moc include at the end is needed.
class NameWindow : public ui::Window {
  Q_OBJECT
 public:
  NameWindow() {
    // Scripts that give a window as a string go by this object name, and the failure for an
    // unscripted window quotes it.
    setObjectName("NameWindow");
    name = new ui::EditBox(this);
    name->setObjectName("编辑框_名称");
    ok = new ui::Button("确定", this);
    ok->move(0, 40);
    // accept() hides the dialog and sets its result to Accepted, which run_modal then returns.
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  }
  ui::EditBox* name;
  ui::Button* ok;
};

using Kind = ui::ScriptedDialogs::Kind;

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryPrompt) {
  ui::ScriptedDialogs dialogs;
  dialogs.expect_message("确认退出吗？").buttons(ui::Buttons::YesNo).icon(ui::Icon::Question).answer(ui::kNo);
  dialogs.expect_input("").title("新车种名称？").answer("货车");
  dialogs.expect_save_file().proposed_name("sg2024年3月5日.dat").answer("/tmp/x.dat");
  dialogs.expect_open_file().cancel();
  dialogs.expect_colour().answer(QColor(1, 2, 3));

  // The calls repeat the order of the script above; swapping two of them would fail on the kind of
  // prompt.
  EXPECT_EQ(dialogs.message_box("确认退出吗？", "", ui::Buttons::YesNo, ui::Icon::Question), ui::kNo);
  EXPECT_EQ(dialogs.input_box("", "新车种名称？"), "货车");
  EXPECT_EQ(dialogs.save_file({"", "数据文件 *.dat|*.dat|", "/p/back", "sg2024年3月5日.dat"}), "/tmp/x.dat");
  EXPECT_EQ(dialogs.open_file({"", "数据文件 *.dat|*.dat|", "/p/back", ""}), "");
  EXPECT_EQ(dialogs.choose_colour(Qt::black), QColor(1, 2, 3));
  EXPECT_EQ(dialogs.pending(), 0u);

  const auto& prompts = dialogs.prompts();
  ASSERT_EQ(prompts.size(), 5u);
  EXPECT_EQ(prompts[0].kind, Kind::Message);
  EXPECT_EQ(prompts[0].title, "");
  EXPECT_EQ(prompts[0].buttons, ui::Buttons::YesNo);
  EXPECT_EQ(prompts[1].kind, Kind::Input);
  EXPECT_EQ(prompts[1].title, "新车种名称？");
  EXPECT_EQ(prompts[2].file.initial_folder, "/p/back");
  EXPECT_EQ(prompts[3].kind, Kind::OpenFile);
  // Five prompts were recorded, but messages() keeps to the message boxes, so one text comes back.
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"确认退出吗？"});
}

TEST(ScriptedDialogs, AMessageWithoutAnAnswerIsAnsweredOk) {
  ui::ScriptedDialogs dialogs;
  dialogs.expect_message("删除成功");
  EXPECT_EQ(dialogs.message_box("删除成功"), ui::kOk);
}

TEST(ScriptedDialogs, UnscriptedPromptsFailAndGetANeutralAnswer) {
  ui::ScriptedDialogs dialogs;
  // -1 is none of the expected answers, so the check below shows that the call did return and
  // stored its answer despite the failure.
  int answer = -1;
  EXPECT_NONFATAL_FAILURE(answer = dialogs.message_box("确认退出吗？", "", ui::Buttons::YesNo),
                          "unscripted message box \"确认退出吗？\"");
  EXPECT_EQ(answer, ui::kNo);
  std::string text = "x";
  EXPECT_NONFATAL_FAILURE(text = dialogs.input_box("密码", "", "", true), "unscripted input box");
  EXPECT_EQ(text, "");
}

TEST(ScriptedDialogs, PromptsThatDifferFromTheScriptFail) {
  struct Case {
    const char* name;
    std::function<void(ui::ScriptedDialogs&)> script;
    const char* complaint;
  };
  // Each script departs in one respect from the plain box shown in the loop. The last one reuses
  // the same text, so that only the kind of prompt differs.
  const std::vector<Case> cases = {
      {"text", [](auto& d) { d.expect_message("删除失败"); }, "the text is \"删除成功\""},
      {"title", [](auto& d) { d.expect_message("删除成功").title("提示"); }, "the title is \"\""},
      {"icon", [](auto& d) { d.expect_message("删除成功").icon(ui::Icon::Information); }, "the icon is None"},
      {"buttons", [](auto& d) { d.expect_message("删除成功").buttons(ui::Buttons::OkCancel); },
       "the buttons are"},
      {"kind", [](auto& d) { d.expect_input("删除成功"); }, "the script expects a input box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::ScriptedDialogs dialogs;
    c.script(dialogs);
    EXPECT_NONFATAL_FAILURE(dialogs.message_box("删除成功"), "does not match the script");
    // Clears the script and the record without adding a failure of its own.
    dialogs.reset();
  }
}

TEST(ScriptedDialogs, AnAnswerThatIsNotAButtonFails) {
  ui::ScriptedDialogs dialogs;
  // The box shown below has only an OK button, so Yes cannot be its answer; the call fails and
  // falls back to OK.
  dialogs.expect_message("备份成功").answer(ui::kYes);
  int answer = -1;
  EXPECT_NONFATAL_FAILURE(answer = dialogs.message_box("备份成功"), "has no such button");
  EXPECT_EQ(answer, ui::kOk);
}

TEST(ScriptedDialogs, UnusedExpectationsFailAtVerify) {
  ui::ScriptedDialogs dialogs;
  dialogs.expect_message("删除成功");
  EXPECT_EQ(dialogs.message_box("删除成功"), ui::kOk);
  dialogs.expect_input("新车种名称？");
  // One failure is expected, so the message answered above must not be reported again. Afterwards
  // the unused input is forgotten too.
  EXPECT_NONFATAL_FAILURE(dialogs.verify(), "\"新车种名称？\" was never shown");
  EXPECT_EQ(dialogs.pending(), 0u);
}

TEST(ScriptedDialogs, ModalWindowIsFilledAndClickedBeforeTheOpenerGoesOn) {
  ui::ScriptedDialogs dialogs;
  bool was_modal_and_active = false;
  dialogs.expect_window<NameWindow>([&](NameWindow& w) {
    // Read inside the callback, because the window is already closed when run_modal returns.
    was_modal_and_active = w.isModal() && w.isActiveWindow();
    w.name->setText("张三");
    QTest::mouseClick(w.ok, Qt::LeftButton);
  });
  NameWindow window;
  EXPECT_EQ(dialogs.run_modal(window), QDialog::Accepted);
  EXPECT_TRUE(was_modal_and_active);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.name->text_utf8(), "张三");
}

TEST(ScriptedDialogs, ModalWindowLeftOpenByItsScriptIsClosed) {
  ui::ScriptedDialogs dialogs;
  // The callback does nothing, so run_modal itself has to close the window, and the result is
  // Rejected.
  dialogs.expect_window("NameWindow", [](QDialog&) {});
  NameWindow window;
  EXPECT_EQ(dialogs.run_modal(window), QDialog::Rejected);
  EXPECT_FALSE(window.isVisible());
}

TEST(ScriptedDialogs, UnscriptedModalWindowFailsAndIsNotShown) {
  ui::ScriptedDialogs dialogs;
  NameWindow window;
  int result = -1;
  EXPECT_NONFATAL_FAILURE(result = dialogs.run_modal(window), "unscripted modal window \"NameWindow\"");
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(window.isVisible());
}

TEST(ScriptedDialogs, ColourPickerChoosesThroughTheSeam) {
  ui::ScriptedDialogs dialogs;
  ui::Window window;
  auto* picker = new ui::ColourPicker(dialogs, &window);
  picker->set_colour(32768);
  std::vector<long long> chosen;
  QObject::connect(picker, &ui::ColourPicker::colour_chosen, [&](long long c) { chosen.push_back(c); });
  window.show();
  // Scripted before the click, since the picker asks for its colour while the click is being
  // handled.
  dialogs.expect_colour().cancel();
  QTest::mouseClick(picker, Qt::LeftButton);
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(picker->colour(), 32768);
  dialogs.expect_colour().answer(QColor(0, 0, 255));
  QTest::mouseClick(picker, Qt::LeftButton);
  // The colour number holds blue in the high byte and red in the low one: QColor(0, 0, 255) gives
  // 255 * 65536 = 16711680.
  EXPECT_EQ(chosen, std::vector<long long>{16711680});
  EXPECT_EQ(picker->colour(), 16711680);
}

}  // namespace

#include "scripted_dialogs_test.moc"
