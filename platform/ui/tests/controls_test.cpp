/*
 * Drives the shared controls and windows with simulated keys, clicks, pastes and focus moves, then
 * checks text, signals, focus and painting. The fixture installs the station style and gives each
 * test a fresh window. A test places its controls on that window, shows it and waits for it to
 * become active, because keyboard focus depends on activation. Synthetic input is delivered at
 * once, while queued work such as a Tab sent by a handler needs the event loop to turn before it
 * can be checked. Tests that open a modal box start a polling timer first, since the call that
 * shows the box blocks until something answers it.
 */
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <gtest/gtest.h>

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/style.h"
#include "platform/ui/window.h"

namespace {

// Runs the event loop several times because handling one event can queue another: a queued Tab
// moves the focus, and that move may post more work. It handles what is pending and does not wait
// for timers that are due later.
void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Types text as a keyboard would, Chinese included (QTest::keyClicks handles
// Latin-1 only).
void type(QWidget* target, const QString& text) {
  // The loop goes by UTF-16 unit, so a character outside the basic plane would arrive as two
  // separate halves.
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(target, c.toLatin1());
    } else {
      // Key code 0 with the character as the event's text resembles input that has no key of its
      // own; the box must take the text and not the code. sendEvent delivers before it returns and
      // does not take ownership, so the events can live on the stack.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(target, &release);
    }
  }
}

// Activation is granted asynchronously by the window system, hence the wait. A failed ASSERT
// leaves this helper but not the test that called it: the failure is recorded and the calling test
// runs on.
void show_active(QWidget& window) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

class ControlsTest : public ::testing::Test {
 protected:
  // Runs once per test suite and not per test. ByteLimitTest inherits it and forms a suite of its
  // own, so the call can happen twice in one process, which install_station_style allows.
  static void SetUpTestSuite() { ui::install_station_style(*qApp); }

  void SetUp() override {
    window = std::make_unique<ui::Window>();
    window->resize(400, 300);
  }

  // Makes a control as a child of the window, which owns and deletes it. Call it before the window
  // is shown: Qt leaves a child added to a visible window hidden until it is shown itself.
  // Controls are 30 pixels high, so tops 40 apart do not overlap.
  template <class T>
  T* add(int top) {
    auto* w = new T(window.get());
    w->setGeometry(10, top, 200, 30);
    return w;
  }

  std::unique_ptr<ui::Window> window;
};

// ---- byte limit -----------------------------------------------------------------

struct LimitCase {
  // Becomes the last part of the test's name through the generator below, so it must be unique
  // among the cases and hold only letters, digits and underscores.
  const char* name;
  const char* initial;  // set by the program
  // Counted in characters of the text as QLineEdit counts them, not in bytes.
  int cursor;           // -1: at the end
  bool select_all;
  bool paste;           // else typed
  const char* input;
  const char* expected;
};

// GoogleTest finds this by its name and argument type and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class ByteLimitTest : public ControlsTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ByteLimitTest, CutsWhatDoesNotFit) {
  const LimitCase& c = GetParam();
  auto* box = add<ui::EditBox>(10);
  // The limit counts GBK bytes, where an ASCII character takes 1 and a Chinese one 2. Four Chinese
  // characters fill the box, although the same text is 12 bytes in the UTF-8 that text_utf8
  // returns.
  box->set_max_bytes(8);
  show_active(*window);
  box->setFocus();
  // The text must come before the cursor and the selection, since setText moves the cursor to the
  // end and drops any selection.
  box->setText(QString::fromUtf8(c.initial));
  box->setCursorPosition(c.cursor < 0 ? box->text().size() : c.cursor);
  if (c.select_all) box->selectAll();
  if (c.paste) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.input));
    box->paste();
  } else {
    type(box, QString::fromUtf8(c.input));
  }
  EXPECT_EQ(box->text_utf8(), c.expected);
  // Measures the result independently of the expected string, so a wrongly written case cannot
  // hide a text that is over the limit.
  EXPECT_LE(text::gbk_length(box->text_utf8()), 8u);
}

// Input is cut between characters, never inside one. With "abcdefg" 7 bytes are used, so 张 (2
// bytes) is refused, yet the x after it still takes the last byte. Pasting between a and b leaves
// 8 - 2 = 6 bytes, room for three Chinese characters. Replacing a selection frees its bytes first:
// with all 8 selected, four characters fit.
INSTANTIATE_TEST_SUITE_P(
    EditBox, ByteLimitTest,
    ::testing::Values(
        LimitCase{"AsciiTyped", "", -1, false, false, "abcdefghij", "abcdefgh"},
        LimitCase{"ChineseTyped", "", -1, false, false, "张三李四王", "张三李四"},
        LimitCase{"HalfACharacterLeft", "abcdefg", -1, false, false, "张x", "abcdefgx"},
        LimitCase{"PastedAtEnd", "ab", -1, false, true, "张三李四王五", "ab张三李"},
        LimitCase{"PastedInMiddle", "ab", 1, false, true, "张三李四王", "a张三李b"},
        LimitCase{"PasteReplacesSelection", "abcdefgh", -1, true, true, "张三李四王五", "张三李四"},
        LimitCase{"NothingFits", "张三李四", -1, false, true, "x", "张三李四"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, TextSetByTheProgramIsKeptWholeAndCanBeShortened) {
  auto* box = add<ui::EditBox>(10);
  box->set_max_bytes(8);
  show_active(*window);
  box->setFocus();
  box->set_text("张三李四王五");  // 12 bytes, e.g. a name from an older file
  EXPECT_EQ(box->text_utf8(), "张三李四王五");
  box->setCursorPosition(box->text().size());
  // Even one more byte is refused while the text is over the limit, and the refusal must not trim
  // what is already there.
  type(box, "x");
  EXPECT_EQ(box->text_utf8(), "张三李四王五");
  // Deleting has to work above the limit: the text goes from 12 to 10 bytes, which is still more
  // than 8 and is accepted.
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(box->text_utf8(), "张三李四王");
}

// ---- several-line edit box -------------------------------------------------

TEST_F(ControlsTest, SeveralLineBoxShowsOneLinePerCrLfAndCanBeReadOnly) {
  auto* log = new ui::MultiLineEditBox(window.get());
  log->setGeometry(10, 10, 200, 120);
  auto* next = add<ui::EditBox>(150);
  show_active(*window);
  // CR LF pairs go in and single LFs come out of text_utf8, so a text that went through the box
  // does not compare equal to its source with CR LF.
  log->set_text("开始\r\n第二行\r\n");
  EXPECT_EQ(log->text_utf8(), "开始\n第二行\n");
  EXPECT_EQ(log->document()->blockCount(), 3) << "two lines and the empty one after the last CR LF";
  EXPECT_EQ(log->font().family(), QApplication::font().family());

  // Typing edits the box until it is read-only; Tab moves on in both.
  log->setFocus();
  // No cursor is set here; the x expected after the last line break shows that set_text and
  // setFocus leave the caret at the end.
  type(log, "x");
  EXPECT_EQ(log->text_utf8(), "开始\n第二行\nx");
  log->set_read_only(true);
  EXPECT_TRUE(log->read_only());
  log->setFocus();
  // A character, a deletion and a line break are tried, as they are three different ways of
  // editing that a read-only box must refuse.
  type(log, "y");
  QTest::keyClick(log, Qt::Key_Backspace);
  QTest::keyClick(log, Qt::Key_Return);
  EXPECT_EQ(log->text_utf8(), "开始\n第二行\nx");
  QTest::keyClick(log, Qt::Key_Tab);
  EXPECT_TRUE(next->hasFocus());
  // The program still sets the text of a read-only box, and a read-only box
  // keeps the colours it is given.
  log->set_text("新");
  EXPECT_EQ(log->text_utf8(), "新");
  // Colours are integers with red in the lowest byte and blue in the highest: 16711680 is 0xFF0000
  // and comes out as pure blue, QColor(0, 0, 255). Equal bytes, as in 12632256 (0xC0C0C0), give
  // the same grey in either order.
  log->set_back_colour(12632256);
  log->set_text_colour(16711680);
  EXPECT_EQ(log->palette().color(QPalette::Active, QPalette::Base), QColor(192, 192, 192));
  EXPECT_EQ(log->palette().color(QPalette::Active, QPalette::Text), QColor(0, 0, 255));
}

// ---- keys -----------------------------------------------------------------

TEST_F(ControlsTest, EnterMovesToTheNextTabStopAfterTheHandlerReturns) {
  auto* first = add<ui::EditBox>(10);
  auto* second = add<ui::EditBox>(50);
  auto* third = add<ui::EditBox>(90);
  // Disabled at first, so a Tab target worked out before the handler runs would be the third box.
  // Landing in the second shows that the target is looked up afterwards.
  second->setEnabled(false);
  first->set_enter_to_tab(true);
  int returns = 0;
  QObject::connect(first, &QLineEdit::returnPressed, [&] { ++returns; });
  // The handler enables the next box; the Tab must land there.
  first->set_key_down_handler([&](QKeyEvent& key) {
    if (ui::is_enter(key)) second->setEnabled(true);
    return true;
  });
  show_active(*window);
  first->setFocus();
  // keyClick returns once press and release are delivered, but the Tab is still queued. That gives
  // a moment to check that the focus has not moved yet.
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_TRUE(first->hasFocus()) << "the focus moves only after the handler";
  settle();
  EXPECT_TRUE(second->hasFocus());
  EXPECT_FALSE(third->hasFocus());
  EXPECT_EQ(returns, 0) << "the Enter is swallowed";
}

TEST_F(ControlsTest, KeyDownHandlerSwallowsOnlyWhatItRefuses) {
  auto* box = add<ui::EditBox>(10);
  auto* next = add<ui::EditBox>(50);
  std::vector<int> seen;
  // The handler sees a key before the box does. True passes it on and false drops it, so the
  // refused space in "a b" leaves "ab".
  box->set_key_down_handler([&](QKeyEvent& key) {
    seen.push_back(key.key());
    if (ui::is_enter(key)) {
      // send_tab queues the Tab instead of delivering it inside the call, which is why Key_Enter
      // comes before Key_Tab in the keys seen.
      ui::send_tab();
      return false;
    }
    return key.key() != Qt::Key_Space;
  });
  show_active(*window);
  box->setFocus();
  type(box, "a b");
  EXPECT_EQ(box->text_utf8(), "ab");
  QTest::keyClick(box, Qt::Key_Enter);  // keypad Enter counts as Enter
  settle();
  EXPECT_TRUE(next->hasFocus());
  // The queued Tab is a key press like any other.
  EXPECT_EQ(seen, (std::vector<int>{Qt::Key_A, Qt::Key_Space, Qt::Key_B, Qt::Key_Enter, Qt::Key_Tab}));
}

TEST_F(ControlsTest, WindowIgnoresEscAndEnterInABoxClicksNoButton) {
  auto* box = add<ui::EditBox>(10);
  auto* button = add<ui::Button>(50);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  show_active(*window);
  // Qt makes push buttons in a dialog auto-default, and Enter in an edit box would then click one.
  // The property has to be off for the zero clicks expected below.
  EXPECT_FALSE(button->autoDefault());
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClick(box, Qt::Key_Escape);
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Escape);
  settle();
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(window->isVisible());
  // Shows that the button does react to a key, so the zero clicks before it are not due to a dead
  // button or a missing connection.
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(clicks, 1);
}

// Enter on a focused button clicks it, once, as Space does; a key-down
// handler that takes the Enter keeps it from clicking a second time.
TEST_F(ControlsTest, EnterOnAFocusedButtonClicksItOnce) {
  auto* plain = add<ui::Button>(10);
  auto* handled = add<ui::Button>(50);
  auto* picker = new ui::ColourPicker(window.get());
  picker->setGeometry(10, 90, 60, 30);
  int plain_clicks = 0, handled_clicks = 0, handler_enters = 0, picker_clicks = 0;
  QObject::connect(plain, &QPushButton::clicked, [&] { ++plain_clicks; });
  QObject::connect(handled, &QPushButton::clicked, [&] { ++handled_clicks; });
  QObject::connect(picker, &QPushButton::clicked, [&] { ++picker_clicks; });
  // Enter is counted and refused, other keys pass. The test then expects one handler call and no
  // click: a refused Enter must not reach the button's own click.
  handled->set_key_down_handler([&](QKeyEvent& event) {
    if (!ui::is_enter(event)) return true;
    ++handler_enters;
    return false;
  });
  show_active(*window);
  plain->setFocus();
  QTest::keyClick(plain, Qt::Key_Return);
  QTest::keyClick(plain, Qt::Key_Enter);  // the keypad's
  QTest::keyClick(plain, Qt::Key_Return, Qt::ControlModifier);
  // The last argument marks the press as an auto-repeat. It is built by hand because keyClick
  // sends an ordinary press and release. A held Enter must not click the button again and again.
  QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(plain, &held);
  EXPECT_EQ(plain_clicks, 2) << "Return and keypad Enter click; a chord and a held key's repeats do not";
  handled->setFocus();
  QTest::keyClick(handled, Qt::Key_Return);
  EXPECT_EQ(handler_enters, 1);
  EXPECT_EQ(handled_clicks, 0);
  picker->setFocus();
  // The picker is a push button too, made by its own class, so it is checked separately for the
  // same Enter rule.
  QTest::keyClick(picker, Qt::Key_Return);
  EXPECT_EQ(picker_clicks, 1);
}

TEST_F(ControlsTest, EscapeClosesOnlyAWindowThatSaysSo) {
  auto* box = add<ui::EditBox>(10);
  show_active(*window);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
  window->set_escape_closes(true);
  // Sent after closing by Esc is switched on, so it is the Shift modifier alone that keeps the
  // window open.
  QTest::keyClick(box, Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_TRUE(window->isVisible()) << "a chord is no Esc";
  bool allow = false;
  // Read afresh at each close request through the captured flag, so changing allow later changes
  // the answer without setting the callback again.
  window->may_close = [&] { return allow; };
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible()) << "Esc is a close request like any other";
  allow = true;
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Rejected);

  // A window without a close button keeps ignoring it.
  window->set_closable(false);
  show_active(*window);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
}

// Controls join the tab chain in the order they are made, so the last button follows three boxes
// that must be passed over: one disabled, one hidden and one that takes focus by click but not by
// Tab.
TEST_F(ControlsTest, TheNextTabStopSkipsWhatTabSkips) {
  auto* first = add<ui::EditBox>(10);
  auto* disabled = add<ui::EditBox>(50);
  auto* hidden = add<ui::EditBox>(90);
  auto* clicked_only = add<ui::EditBox>(130);
  auto* last = add<ui::Button>(170);
  disabled->setEnabled(false);
  hidden->hide();
  clicked_only->setFocusPolicy(Qt::ClickFocus);
  show_active(*window);
  EXPECT_EQ(ui::next_tab_stop(first), last);
  EXPECT_EQ(ui::next_tab_stop(last), first) << "the chain wraps";
  first->setFocus();
  // A real Tab is compared with the computed answer, because next_tab_stop is of use only if it
  // agrees with where Qt moves the focus.
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_TRUE(last->hasFocus()) << "where a Tab goes";
  EXPECT_EQ(ui::next_tab_stop(nullptr), nullptr);
}

TEST_F(ControlsTest, CloseRequestsFollowClosableAndMayClose) {
  show_active(*window);
  window->set_closable(false);
  // The setting shows in the window flags, and Qt's setWindowFlags hides a visible window. Without
  // showing it again, the visibility check below would not be testing close().
  show_active(*window);
  window->close();
  EXPECT_TRUE(window->isVisible()) << "a window without close button ignores close requests";
  EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);

  window->set_closable(true);
  int asked = 0;
  bool allow = false;
  window->may_close = [&] {
    ++asked;
    return allow;
  };
  show_active(*window);
  window->close();
  EXPECT_TRUE(window->isVisible());
  allow = true;
  window->close();
  EXPECT_FALSE(window->isVisible());
  // One question for each of the two close calls made since the callback was set. A second
  // question per request would make a callback that prompts the user prompt twice.
  EXPECT_EQ(asked, 2);
}

TEST_F(ControlsTest, EditBoxesHaveTheWideCaret) {
  auto* box = add<ui::EditBox>(10);
  EXPECT_EQ(box->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, box), ui::kWideCaretWidth);
  // Pins the number itself; the line above would pass with any width as long as style and constant
  // agree.
  EXPECT_EQ(ui::kWideCaretWidth, 5);
}

// Whatever moved the focus there (here the program, never a Tab key), the
// control that holds it is drawn otherwise than without it.
TEST_F(ControlsTest, EveryKindOfControlShowsThatItHasTheFocus) {
  // Takes the focus away before each control is photographed without it. It sits at 440, which is
  // why the window is later made 480 high.
  auto* elsewhere = add<ui::EditBox>(440);
  auto* button = add<ui::Button>(10);
  button->setText("保存");
  auto* combo = add<ui::ComboBox>(50);
  combo->add_item("张三");
  auto* box = add<ui::EditBox>(90);
  box->set_text("1001");
  auto* check = new ui::CheckBox("使用", window.get());
  check->setGeometry(10, 130, 200, 30);
  auto* option = new ui::OptionBox("日报", window.get());
  option->setGeometry(10, 170, 200, 30);
  auto* link = new ui::LinkLabel("帮助", window.get());
  link->setGeometry(10, 210, 200, 30);
  auto* date = add<ui::DateBox>(250);
  auto* list = new ui::ListBox(window.get());
  list->setGeometry(220, 10, 150, 80);
  list->add_item("玉米");
  list->add_item("大豆");
  // A list's focus mark is drawn on an item, so one is selected here, and a row in the grid below,
  // before the pictures are compared.
  list->set_selected_index(0);
  auto* grid = new ui::Grid(window.get());
  grid->setGeometry(220, 100, 150, 80);
  grid->set_columns({{"品名", 80}});
  grid->add_row({"玉米"});
  grid->select_row(0);
  auto* menu = new ui::RollUpMenu(window.get());
  menu->setGeometry(220, 190, 150, 120);
  menu->add_group("收购入库", {"入库检斤"});
  QToolButton* item = menu->item_button(0, 0);
  // White text on the menu item checks that the mark follows the control's own text colour, as a
  // fixed dark one could vanish on a dark background.
  QPalette white_text = item->palette();  // as the side bar has them
  white_text.setColor(QPalette::ButtonText, Qt::white);
  item->setPalette(white_text);
  auto* log = new ui::MultiLineEditBox(window.get());  // a log the clerk reads
  log->setGeometry(10, 380, 200, 50);
  log->set_text("修改品种表完成\r\n");
  log->set_read_only(true);
  auto* view = new QScrollArea(window.get());  // the pages of a print viewer
  view->setGeometry(220, 320, 150, 60);
  // The scroll area takes ownership in setWidget. At 200 pixels the page is higher than the 60
  // pixel view, so there is something to scroll.
  auto* pages = new QWidget;
  pages->resize(120, 200);
  view->setWidget(pages);
  auto* tabs = new ui::TabBox(window.get());
  tabs->setGeometry(10, 290, 200, 80);
  tabs->add_page("电子秤");
  tabs->add_page("车 型");
  window->resize(400, 480);
  show_active(*window);

  // For the tab box it is the tab bar that takes the focus, and for the menu a single item button,
  // so those are listed instead of their containers.
  const std::vector<std::pair<const char*, QWidget*>> controls = {
      {"button", button}, {"combo box", combo}, {"edit box", box},     {"check box", check},
      {"option box", option}, {"link", link},   {"date box", date},    {"list", list},
      {"grid", grid},     {"menu item", item},  {"tab bar", tabs->tabBar()}, {"scrolled view", view},
      {"read-only log", log}};
  for (const auto& [kind, control] : controls) {
    SCOPED_TRACE(kind);
    elsewhere->setFocus();
    settle();
    const QImage without = control->grab().toImage();
    // OtherFocusReason matters: the base style marks some controls only after a Tab key, so a Tab
    // reason could pass without the station style doing anything.
    control->setFocus(Qt::OtherFocusReason);
    settle();
    // Without the focus the comparison would say nothing, so the test stops here. A missing mark
    // is an EXPECT, which lets the remaining controls be checked too.
    ASSERT_TRUE(control->hasFocus());
    const QImage with = control->grab().toImage();
    EXPECT_NE(with, without) << kind << " looks the same with the focus";
  }
}

TEST_F(ControlsTest, PasswordEntryShowsStars) {
  auto* box = add<ui::EditBox>(10);
  box->set_password_entry(true);
  show_active(*window);
  box->setFocus();
  type(box, "ab12");
  EXPECT_EQ(box->text_utf8(), "ab12");
  // displayText is what the box paints and text_utf8 what it holds. The stars change only the
  // first, so switching the entry mode off shows the typed text again.
  EXPECT_EQ(box->displayText().toStdString(), "****");
  box->set_password_entry(false);
  EXPECT_EQ(box->displayText().toStdString(), "ab12");
}

// ---- focus events -------------------------------------------------------------

// Clicks OK in the next message box once it is up.
void answer_next_message_box() {
  // Call this before showing the box: message_box blocks in an event loop of its own, and the
  // timer fires inside that loop. The box must have an OK button, since button() returns null for
  // one it lacks. Polling goes on until one box has been answered.
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, poll, [poll] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Waiting until the box is active makes sure the window beneath has really lost the
      // activation, which is what the focus tests are about.
      if (box->isActiveWindow()) {
        box->button(QMessageBox::Ok)->click();
        // deleteLater, because the timer is still running this slot and must not be destroyed
        // under it.
        poll->deleteLater();
      }
    }
  });
  poll->start();
}

// The station is Chinese throughout, the buttons of Qt's own dialogs too.
TEST_F(ControlsTest, DialogButtonsAreChinese) {
  show_active(*window);
  std::vector<std::string> captions;
  // A poll of its own instead of answer_next_message_box, because the captions must be read while
  // the box is up and the answer is No.
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, &captions] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isActiveWindow()) return;
    for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No}) {
      if (QAbstractButton* button = box->button(b)) captions.push_back(button->text().toStdString());
    }
    box->button(QMessageBox::No)->click();
    poll->deleteLater();
  });
  poll->start();
  ui::QtDialogs dialogs;
  // Blocks until the timer clicks No, so captions is filled by the time the next line compares it.
  EXPECT_EQ(dialogs.message_box("确认退出吗？", "", ui::Buttons::YesNo, ui::Icon::Question, window.get()), ui::kNo);
  EXPECT_EQ(captions, (std::vector<std::string>{"是(&Y)", "否(&N)"}));
}

TEST_F(ControlsTest, GotFocusDoesNotRunAgainWhenItsMessageBoxCloses) {
  auto* first = add<ui::EditBox>(10);
  auto* priced = add<ui::EditBox>(50);
  ui::QtDialogs dialogs;
  int got = 0;
  int lost = 0;
  QObject::connect(priced, &ui::EditBox::got_focus, [&] {
    ++got;
    // Only the first arrival opens a box. The second one, at the end of the test, just counts.
    if (got == 1) {
      answer_next_message_box();
      dialogs.message_box("价格", "", ui::Buttons::Ok, ui::Icon::None, window.get());
    }
  });
  QObject::connect(priced, &ui::EditBox::lost_focus, [&] { ++lost; });
  show_active(*window);
  first->setFocus();
  settle();

  QTest::keyClick(first, Qt::Key_Tab);  // into the box: its handler shows a message box
  settle();
  // The window system gives the activation back once the box is gone.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  settle();
  EXPECT_TRUE(priced->hasFocus());
  EXPECT_EQ(got, 1) << "coming back from the message box is no focus move";
  EXPECT_EQ(lost, 0) << "the message box taking the activation is no focus move";

  // With two tab stops the chain wraps: this Tab goes to the first box and the next one comes
  // back. These moves prove that the reports were held back for the activation change alone and
  // not switched off for good.
  QTest::keyClick(priced, Qt::Key_Tab);
  settle();
  EXPECT_EQ(lost, 1);
  QTest::keyClick(first, Qt::Key_Tab);
  settle();
  EXPECT_EQ(got, 2) << "a real focus move reports again";
}

// A window opened from another window than its parent (the ticket print
// belongs to the main window, the clerk prints from the ticket window):
// when it closes, the window it was opened from is the active one again, and
// so after a message box that the closed window's opener shows next.
TEST_F(ControlsTest, APromptGivesTheActivationBackToTheWindowItWasOpenedFrom) {
  // The active window itself: a dialog without modality counts as active
  // while its parent is.
  auto active_is = [](QWidget* w) { return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 2000); };
  show_active(*window);
  // On the stack although it has a parent: it is destroyed at the end of the test, before the
  // fixture's window, and leaves its parent's child list then, so it is not deleted twice.
  ui::Window opener(window.get());
  opener.resize(200, 100);
  show_active(opener);
  ASSERT_TRUE(active_is(&opener));
  ui::QtDialogs dialogs;
  // Like answer_next_message_box, this must be started before the blocking call. It closes the
  // window only once it is active, so there is an activation to give back.
  auto close_when_active = [](QWidget& w) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &w] {
      if (!w.isActiveWindow()) return;
      w.close();
      poll->deleteLater();
    });
    poll->start();
  };
  // The parent is the main window while the opener is the active one. Handing the activation to
  // the parent would therefore pick the wrong window, which is the case under test.
  ui::Window print(window.get());
  print.resize(200, 100);
  close_when_active(print);
  dialogs.run_modal(print);
  answer_next_message_box();
  dialogs.message_box("保存成功!", "", ui::Buttons::Ok, ui::Icon::None, window.get());
  // Waits up to two seconds for the activation to arrive; the check after settle then makes sure
  // it stays there and does not move on to the main window.
  EXPECT_TRUE(active_is(&opener));
  settle();
  EXPECT_EQ(QApplication::activeWindow(), &opener);
}

// A handler that moves the focus once its dialog has closed runs before the
// window system has given the window its activation back; the move still
// is one: the box left reports it before the box entered does.
TEST_F(ControlsTest, FocusMovedWhileTheWindowIsInactiveReportsBothSides) {
  auto* first = add<ui::EditBox>(10);
  auto* second = add<ui::EditBox>(50);
  auto* button = add<ui::Button>(90);
  std::vector<std::string> events;
  QObject::connect(first, &ui::EditBox::got_focus, [&] { events.push_back("first got"); });
  QObject::connect(first, &ui::EditBox::lost_focus, [&] { events.push_back("first lost"); });
  QObject::connect(second, &ui::EditBox::got_focus, [&] { events.push_back("second got"); });
  QObject::connect(second, &ui::EditBox::lost_focus, [&] { events.push_back("second lost"); });
  QObject::connect(button, &ui::Button::got_focus, [&] { events.push_back("button got"); });
  QObject::connect(button, &ui::Button::lost_focus, [&] { events.push_back("button lost"); });
  show_active(*window);
  first->setFocus();
  settle();

  ui::Window dialog;  // another window has the activation
  show_active(dialog);
  // The window is inactive now, so Qt only notes which control is to have the focus and sends no
  // ordinary focus-out to the first box. The controls must still report both sides of the move.
  second->setFocus();
  settle();
  dialog.hide();
  show_active(*window);
  settle();
  EXPECT_TRUE(second->hasFocus());
  // The whole sequence is compared, so a missing report, a double one and a wrong order would each
  // fail.
  EXPECT_EQ(events, (std::vector<std::string>{"first got", "first lost", "second got"}));

  // Once more, to a control of another kind, and back by Tab.
  show_active(dialog);
  button->setFocus();
  settle();
  dialog.hide();
  show_active(*window);
  settle();
  // The button is the last of three stops, so Tab wraps to the first box. An ordinary move after
  // the two unusual ones must again give one lost and one got.
  QTest::keyClick(button, Qt::Key_Tab);
  settle();
  EXPECT_EQ(events, (std::vector<std::string>{"first got", "first lost", "second got", "second lost",
                                              "button got", "button lost", "first got"}));
}

TEST_F(ControlsTest, FirstFocusInANewWindowIsReported) {
  auto* box = add<ui::EditBox>(10);
  int got = 0;
  QObject::connect(box, &ui::EditBox::got_focus, [&] { ++got; });
  box->setFocus();  // before the window is shown, as a window's creation does
  show_active(*window);
  settle();
  EXPECT_TRUE(box->hasFocus());
  // Exactly one: the focus set before showing must not be dropped, nor counted again when the
  // window becomes active.
  EXPECT_EQ(got, 1);
}

// ---- lists and the rest --------------------------------------------------------

TEST_F(ControlsTest, ListBoxChoosesByDoubleClickOrEnter) {
  auto* list = new ui::ListBox(window.get());
  list->setGeometry(10, 10, 200, 200);
  list->add_item("玉米", 7);
  list->add_item("小麦", 9);
  std::vector<int> chosen;
  QObject::connect(list, &ui::ListBox::item_chosen, [&](int i) { chosen.push_back(i); });
  show_active(*window);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Return);  // nothing selected yet
  EXPECT_TRUE(chosen.empty());
  list->set_selected_index(1);
  // An ordinary letter must not choose, even with an item selected.
  QTest::keyClick(list, Qt::Key_A);
  EXPECT_TRUE(chosen.empty());
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(chosen, std::vector<int>{1});
  // visualItemRect gives viewport coordinates, so the clicks go to the viewport and not to the
  // list.
  const QRect first = list->visualItemRect(list->item(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
  // The 1 comes from Enter and the single 0 from the double click; the plain click before it chose
  // nothing.
  EXPECT_EQ(chosen, (std::vector<int>{1, 0}));
  EXPECT_EQ(list->item_value(1), 9);
  EXPECT_EQ(list->item_text(0), "玉米");
  EXPECT_EQ(list->find_item("小麦"), 1);
  EXPECT_EQ(list->find_item("大豆"), -1);
}

TEST_F(ControlsTest, CheckListBoxTicksByClickOrSpaceAndKeepsValues) {
  auto* list = new ui::CheckListBox(window.get());
  list->setGeometry(10, 10, 200, 200);
  // add_item returns the new item's index. Its second argument is a value kept with the item, and
  // the third ticks it from the start.
  EXPECT_EQ(list->add_item("检质证号", 1), 0);
  EXPECT_EQ(list->add_item("净重", 14, true), 1);
  EXPECT_EQ(list->add_item("水分", 30), 2);
  std::vector<std::pair<int, bool>> changes;
  // Connected after the items are added, so the item that starts ticked is not in the recorded
  // changes.
  QObject::connect(list, &ui::CheckListBox::tick_changed, [&](int i, bool t) { changes.emplace_back(i, t); });
  show_active(*window);
  EXPECT_EQ(list->ticked_indexes(), std::vector<int>{1});
  // A click anywhere on an item ticks it; another unticks it.
  const QRect third = list->visualItemRect(list->item(2));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(list->ticked_indexes(), (std::vector<int>{1, 2}));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  EXPECT_EQ(list->ticked_indexes(), std::vector<int>{2});
  // Space ticks the current item.
  list->setFocus();
  list->setCurrentRow(0);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(list->ticked_indexes(), (std::vector<int>{0, 2}));
  list->set_ticked(2, false);
  list->set_ticked(2, false);  // no change, no report
  // In order: click on item 2, click on item 1 (ticked from the start, so now off), Space on item
  // 0, then set_ticked from the program, which reports as a user's click does.
  EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{2, true}, {1, false}, {0, true}, {2, false}}));
  EXPECT_EQ(list->item_value(1), 14);
  // An index past the end reads as 0, which cannot be told from an item whose value is 0.
  EXPECT_EQ(list->item_value(9), 0);
  EXPECT_EQ(list->item_text(2), "水分");
  EXPECT_EQ(list->find_item("净重"), 1);
  EXPECT_EQ(list->find_item("金额"), -1);
  EXPECT_FALSE(list->is_ticked(7));
  list->set_ticked(7, true);  // a bad index does nothing
  EXPECT_EQ(changes.size(), 4u);
}

TEST_F(ControlsTest, GridReportsRowChangesAndHidesZeroWidthColumns) {
  auto* grid = new ui::Grid(window.get());
  grid->setGeometry(10, 10, 300, 200);
  // A width of 0 hides the column but keeps its data: cell(1, 1) still returns "03", so a row can
  // carry a code that is not shown.
  grid->set_columns({{"参数名", 100}, {"编号", 0}});
  grid->add_row({"水分", "02"});
  grid->add_row({"杂质", "03"});
  std::vector<int> rows;
  QObject::connect(grid, &ui::Grid::row_changed, [&](int r) { rows.push_back(r); });
  show_active(*window);
  grid->setFocus();  // the focus alone selects nothing
  grid->select_row(1);
  // Selecting the row that is already selected reports nothing, while -1 clears the selection and
  // is reported as -1.
  grid->select_row(1);
  grid->select_row(0);
  grid->select_row(-1);
  EXPECT_EQ(rows, (std::vector<int>{1, 0, -1}));
  grid->select_row(1);
  EXPECT_EQ(grid->selected_row(), 1);
  EXPECT_TRUE(grid->isColumnHidden(1));
  EXPECT_EQ(grid->cell(1, 1), "03");
  EXPECT_EQ(grid->cell(5, 0), "");
}

TEST_F(ControlsTest, RollUpMenuReportsGroupAndItem) {
  auto* menu = new ui::RollUpMenu(window.get());
  menu->setGeometry(0, 0, 176, 300);
  menu->add_group("收购入库", {"入库检斤", "票据查询"});
  // The empty caption still makes a button with index 1, so 帮助 is item 2. Clicking the blank one
  // is reported like any other.
  menu->add_group("系统设置", {"参数设置", "", "帮助"});
  std::vector<std::pair<int, int>> clicks;
  QObject::connect(menu, &ui::RollUpMenu::item_clicked, [&](int g, int i) { clicks.emplace_back(g, i); });
  show_active(*window);
  // The group added first is open without any click, and one group is open at a time: opening the
  // second changes which items are visible.
  EXPECT_EQ(menu->open_group_index(), 0);
  EXPECT_TRUE(menu->item_button(0, 1)->isVisible());
  EXPECT_FALSE(menu->item_button(1, 2)->isVisible());
  QTest::mouseClick(menu->group_button(1), Qt::LeftButton);
  EXPECT_EQ(menu->open_group_index(), 1);
  EXPECT_TRUE(menu->item_button(1, 2)->isVisible());
  QTest::mouseClick(menu->item_button(1, 2), Qt::LeftButton);
  QTest::mouseClick(menu->item_button(1, 1), Qt::LeftButton);
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 2}, {1, 1}}));
  // Group 1 has items 0 to 2. An index past them gives null, so callers that compute an index have
  // to check.
  EXPECT_EQ(menu->item_button(1, 3), nullptr);
}

TEST_F(ControlsTest, EnterOnARollUpMenuButtonActsAsSpaceDoes) {
  auto* menu = new ui::RollUpMenu(window.get());
  menu->setGeometry(0, 0, 176, 300);
  menu->add_group("收购入库", {"入库检斤", "票据查询"});
  menu->add_group("系统设置", {"参数设置"});
  std::vector<std::pair<int, int>> clicks;
  QObject::connect(menu, &ui::RollUpMenu::item_clicked, [&](int g, int i) { clicks.emplace_back(g, i); });
  show_active(*window);
  menu->item_button(0, 1)->setFocus();
  QTest::keyClick(menu->item_button(0, 1), Qt::Key_Space);
  QTest::keyClick(menu->item_button(0, 1), Qt::Key_Return);
  menu->group_button(1)->setFocus();
  // Opens the second group first; its items are hidden until then and could not take the focus for
  // the next step. A group button reports no item click, so it leaves nothing in clicks.
  QTest::keyClick(menu->group_button(1), Qt::Key_Enter);
  EXPECT_EQ(menu->open_group_index(), 1);
  menu->item_button(1, 0)->setFocus();
  QTest::keyClick(menu->item_button(1, 0), Qt::Key_Return);
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{0, 1}, {0, 1}, {1, 0}}));
}

TEST_F(ControlsTest, ShapeBoxReportsDoubleClicks) {
  auto* shape = new ui::ShapeBox(window.get());
  shape->setGeometry(10, 10, 8, 8);
  int doubles = 0;
  QObject::connect(shape, &ui::ShapeBox::double_clicked, [&] { ++doubles; });
  show_active(*window);
  // (4, 4) is the middle of the 8 by 8 shape, in its own coordinates.
  QTest::mouseDClick(shape, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(doubles, 1);
}

TEST_F(ControlsTest, MultiLineEditBoxAppendsAtTheEndAndKeepsItInView) {
  auto* area = new ui::MultiLineEditBox(window.get());
  area->set_read_only(true);
  area->setGeometry(10, 10, 200, 80);
  show_active(*window);
  // Nothing is added between pieces: "=043" and "21000<0A>\n" join into one line, and a new line
  // starts only where the text has a line break.
  area->append_text("=043");
  area->append_text("21000<0A>\n");
  area->append_text("第二行");
  EXPECT_EQ(area->text_utf8(), "=04321000<0A>\n第二行");
  EXPECT_EQ(area->document()->blockCount(), 2);
  // The caret elsewhere in the text does not move where the next text goes.
  area->moveCursor(QTextCursor::Start);
  for (int i = 0; i < 200; ++i) area->append_text(QStringLiteral("%1\n").arg(i));
  // The searched piece is 8 characters long, so finding it 8 before the end means the text ends
  // with it. The next check finds the first 13 characters unchanged, so nothing went in at the
  // caret's place.
  EXPECT_TRUE(area->text_utf8().rfind("198\n199\n") == area->text_utf8().size() - 8);
  EXPECT_EQ(area->text_utf8().substr(0, 13), "=04321000<0A>");
  // Without this the next check would also pass for a text too short to scroll, where value and
  // maximum are both 0.
  EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
}

TEST_F(ControlsTest, ColoursGoToEveryColourGroup) {
  auto* box = add<ui::EditBox>(10);
  box->set_back_colour(12632256);
  box->set_text_colour(16711680);
  // Disabled after the colours are set: Qt takes them from another palette group then, and the box
  // must keep its grey there too.
  box->setEnabled(false);
  EXPECT_EQ(box->palette().color(QPalette::Disabled, QPalette::Base), QColor(192, 192, 192));
  EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Text), QColor(0, 0, 255));
  auto* label = new ui::Label("品名", window.get());
  label->set_back_colour(255);
  // A label does not paint its background by default, so setting the colour has to turn the
  // filling on as well. 255 lies in the lowest byte and is therefore red.
  EXPECT_TRUE(label->autoFillBackground());
  EXPECT_EQ(label->palette().color(QPalette::Window), QColor(255, 0, 0));
}

}  // namespace
