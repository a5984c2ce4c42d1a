// ScaleReadingDialog on a pseudo-terminal, through the weighing seam: real
// frames to an accepted weight, what a real line does to them, every way
// out closing the port, and the messages of a port that cannot open or is
// lost.
#include "tickets/windows/scale_reading_dialog.h"

#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tickets/tests/scale_fixture.h"
#include "tickets/windows/scale_port.h"
#include "tickets/windows/weighing.h"

namespace scale_test {
namespace {

using test_pty::wait_until;
using tickets::ScaleReadingDialog;

// Each test scripts what the user does with a dialog, then makes the weighing call that opens it;
// the frames written to pty come back as readings in the dialog.
class ScaleReadingDialogTest : public ScaleWindowTest {
 protected:
  void SetUp() override {
    ScaleWindowTest::SetUp();
    opener.resize(400, 300);
    show(opener);
  }

  // Takes a weight in scale mode over the opener; `read` plays the scale
  // while the dialog is open.
  tickets::TakenWeight weigh(std::function<void(ScaleReadingDialog&)> read) {
    // The window is scripted before the weighing call, because that call returns only once the
    // dialog has closed. The callback holds its own copy of `read`, and an empty `read` leaves the
    // dialog untouched.
    dialogs.expect_window<ScaleReadingDialog>([this, read](ScaleReadingDialog& d) {
      EXPECT_EQ(d.parentWidget(), &opener);
      if (read) read(d);
    });
    return tickets::station_weighing(station)(tickets::WeighingMode::Scale, opener, {});
  }

  // Plays the frames and waits until 确认 is enabled.
  void play_until_enabled(ScaleReadingDialog& d, const std::string& frames) {
    // A failing ASSERT leaves only this helper, so the caller's lambda goes on with its next step.
    ASSERT_TRUE(pty.write(frames));
    // How many frames are needed depends on the station's steadiness. From a fresh state it takes
    // seven equal ones, a change and six repeats; after an opening that ended steady on the same
    // weight, one is enough.
    ASSERT_TRUE(wait_until([&] { return d.确认_按钮->isEnabled(); })) << "shown: " << d.标签1->text().toStdString();
  }

  QWidget opener;
};

// `weight` is the text expected both in 标签1 and as the accepted weight. `what` becomes part of the
// test's name, so it may hold only letters, digits and underscores.
struct FormatCase {
  const char* what;
  Layout layout;
  std::string frame;
  const char* weight;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.what; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class ScaleReadingFormatsTest : public ScaleReadingDialogTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ScaleReadingFormatsTest, RealFramesGiveTheAcceptedWeight) {
  const FormatCase& c = GetParam();
  save_scale(c.layout);
  const tickets::TakenWeight got = weigh([&](ScaleReadingDialog& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "电子秤显示器");
    EXPECT_EQ(d.size(), QSize(366, 183));
    EXPECT_EQ(d.标签1->text().toStdString(), "0");
    EXPECT_EQ(d.标签1->size(), QSize(344, 104));
    EXPECT_EQ(d.确认_按钮->text().toStdString(), "确  认");
    EXPECT_EQ(d.取消_按钮->text().toStdString(), "取  消");
    EXPECT_FALSE(d.确认_按钮->isEnabled());
    EXPECT_EQ(d.accepted_weight(), std::nullopt) << "nothing is handed back until 确认";
    // Six frames: a change and five repeats, not yet steady.
    ASSERT_TRUE(pty.write(repeat(c.frame, 6)));
    // The first frame alone satisfies this wait, so it does not show that all six have been read.
    ASSERT_TRUE(wait_until([&] { return d.标签1->text() == c.weight; }));
    // The condition cannot come true, so this waits out its 100 ms and gives the remaining frames
    // time to arrive. Without it the check below could pass merely because it ran too early.
    wait_until([] { return false; }, 100);
    EXPECT_FALSE(d.确认_按钮->isEnabled());
    // The seventh frame is the sixth repeat, which lifts the stable count from 5 to 6 and enables
    // the button.
    play_until_enabled(d, c.frame);
    EXPECT_EQ(d.标签1->text().toStdString(), c.weight);
    click(d.确认_按钮);
    // Checked while the callback still runs, so the port has to close on the click and not only
    // when the dialog is destroyed.
    EXPECT_TRUE(pty.wait_hang_up()) << "确认 closes the port";
  });
  EXPECT_EQ(got, c.weight);
}

// In A the weight is bytes 2 to 8, read backwards: "0432100" gives "0012340", so 12340. In
// A_negative the "-" is byte 9, outside that field, so the weight comes out as 120 without a sign.
INSTANTIATE_TEST_SUITE_P(
    Indicators, ScaleReadingFormatsTest,
    ::testing::Values(FormatCase{"A", kEqualsLowFirst, "=04321000", "12340"},
                      FormatCase{"A_negative", kEqualsLowFirst, "=0210000-", "120"},
                      FormatCase{"C", kStxEtx,
                                 std::string("\x02\x2b\x30\x31\x32\x33\x34\x30\x30\x31\x46\x03", 12), "12340"},
                      FormatCase{"D", kLineFrame, "WG0012340kg28\r\n", "12340"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ScaleReadingDialogTest, FramesSplitOverManyWritesAndJoinedMidFrame) {
  save_scale(kLineFrame);
  const tickets::TakenWeight got = weigh([&](ScaleReadingDialog& d) {
    // The scale was already sending: the first bytes are a frame's tail.
    std::string stream = "340kg28\r\n";
    // Eight frames are one more than a fresh station needs. The 9-byte tail before them holds no
    // "W", the start byte, so it is skipped.
    for (int i = 0; i < 8; ++i) stream += "WG0012340kg28\r\n";
    // The stream is 9 + 8 * 15 = 129 bytes. As a frame's length is odd, pieces of two cut
    // successive frames at different places, and the last piece is a single byte.
    for (std::size_t at = 0; at < stream.size(); at += 2) {
      ASSERT_TRUE(pty.write(std::string_view(stream).substr(at, 2)));
      // Lets the dialog handle a piece before the next one is written; otherwise the pieces could
      // pile up and be read as one block.
      QCoreApplication::processEvents();
    }
    ASSERT_TRUE(wait_until([&] { return d.确认_按钮->isEnabled(); }));
    EXPECT_EQ(d.标签1->text().toStdString(), "12340");
    click(d.确认_按钮);
  });
  EXPECT_EQ(got, "12340");
}

TEST_F(ScaleReadingDialogTest, GarbageBetweenFramesIsDropped) {
  save_scale(kEqualsLowFirst);
  const tickets::TakenWeight got = weigh([&](ScaleReadingDialog& d) {
    std::string stream;
    // The length 10 is given because the noise begins with a byte 0, at which a plain C string
    // would end. The noise has no "=", so it cannot open a frame.
    for (int i = 0; i < 7; ++i) stream += std::string("\x00\xff\r\n noise", 10) + equals_frame(32100);
    play_until_enabled(d, stream);
    EXPECT_EQ(d.标签1->text().toStdString(), "32100");
    click(d.确认_按钮);
  });
  EXPECT_EQ(got, "32100");
}

TEST_F(ScaleReadingDialogTest, SpoiledFramesKeepAFlickeringReadingFromBeingAccepted) {
  save_scale(kEqualsLowFirst);
  const tickets::TakenWeight got = weigh([&](ScaleReadingDialog& d) {
    // Every other frame has a byte spoiled on the line, as a parity error
    // leaves it: the reading changes at every frame.
    std::string stream;
    // The spoiled weight is not a number and reads as 0, so the readings run 12340, 0, 12340, 0
    // and no two neighbours are equal. The literal is split after \xb3 because a hex escape would
    // otherwise take in the digits that follow.
    for (int i = 0; i < 10; ++i) stream += "=04321000" "=04\xb3" "21000";
    // A value that occurs nowhere else in the stream marks its end: once 12350 is shown, every
    // flickering frame has been handled.
    stream += equals_frame(12350);
    ASSERT_TRUE(pty.write(stream));
    ASSERT_TRUE(wait_until([&] { return d.标签1->text() == "12350"; }));
    EXPECT_FALSE(d.确认_按钮->isEnabled());
    click(d.取消_按钮);
    EXPECT_TRUE(pty.wait_hang_up());
  });
  EXPECT_EQ(got, std::nullopt);
}

TEST_F(ScaleReadingDialogTest, CancelAndTheCloseBoxHandBackNothing) {
  save_scale(kEqualsLowFirst);
  tickets::TakenWeight got = weigh([&](ScaleReadingDialog& d) {
    play_until_enabled(d, repeat(equals_frame(12340), 7));
    click(d.取消_按钮);
    EXPECT_TRUE(pty.wait_hang_up());
  });
  EXPECT_EQ(got, std::nullopt);

  got = weigh([&](ScaleReadingDialog& d) {
    // Two frames are enough here, since the first opening left the station steady on 12340.
    play_until_enabled(d, repeat(equals_frame(12340), 2));
    d.close();  // the title bar's close box
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(pty.wait_hang_up());
  });
  EXPECT_EQ(got, std::nullopt);

  // Esc is the close box, also with a steady reading and 确认 focused.
  got = weigh([&](ScaleReadingDialog& d) {
    play_until_enabled(d, repeat(equals_frame(12340), 7));
    d.确认_按钮->setFocus();
    press(d.确认_按钮, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(pty.wait_hang_up());
  });
  EXPECT_EQ(got, std::nullopt);
}

TEST_F(ScaleReadingDialogTest, DestroyedOpenDialogClosesItsPort) {
  save_scale(kEqualsLowFirst);
  {
    // Built directly and not through the weighing call, so that the end of this block destroys it
    // while its port is open and no button has been pressed.
    ScaleReadingDialog dialog(station, &opener);
    ASSERT_TRUE(dialog.start_scale_reading());
    EXPECT_FALSE(pty.slave_closed());
    EXPECT_FALSE(dialog.isVisible()) << "prepared hidden";
    EXPECT_EQ(dialog.accepted_weight(), std::nullopt);
  }
  EXPECT_TRUE(pty.wait_hang_up());
}

TEST_F(ScaleReadingDialogTest, ALostPortClosesTheDialogWithoutTheFrozenReading) {
  save_scale(kEqualsLowFirst);
  dialogs.expect_window<ScaleReadingDialog>([&](ScaleReadingDialog& d) {
    // The reading is made steady first, so that a weight ready to be accepted is on show when the
    // port goes.
    play_until_enabled(d, repeat(equals_frame(12340), 7));
    pty.close_master();  // the cable pulled
    EXPECT_TRUE(wait_until([&] { return !d.isVisible(); }));
    EXPECT_FALSE(d.端口1->is_open());
  });
  // Scripted beforehand like the window, because both appear during the weighing call below.
  dialogs.expect_message(tickets::kScalePortLost).title("").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
  const tickets::TakenWeight got = tickets::station_weighing(station)(tickets::WeighingMode::Scale, opener, {});
  EXPECT_EQ(got, std::nullopt);
}

// A fresh station that never saved its scale page: the scale is read as the
// page shows it, on COM1 (here the pseudo-terminal) at 300 baud, 8 data
// bits, one stop bit, no parity, the digits not reversed.
TEST_F(ScaleReadingDialogTest, KeysNeverSavedAreReadAsTheSettingsPageShowsThem) {
  // Only the frame layout is set, as no weight could be read without it; the port, line settings
  // and digit order stay unsaved.
  for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
           {"数据长度", "9"}, {"起始标志", "61"}, {"称重起始", "2"}, {"称重数据", "7"}}) {
    set(key, value);
  }
  map_port("COM1", pty.slave_path());
  const tickets::TakenWeight got = weigh([&](ScaleReadingDialog& d) {
    EXPECT_TRUE(d.端口1->is_open());
    // "=" then 0043210: read in frame order, not reversed.
    play_until_enabled(d, repeat(std::string("=00432100", 9), 7));
    // Bytes 2 to 8 are "0043210", so 43210; reversed they would give 123400, which tells the two
    // orders apart.
    EXPECT_EQ(d.标签1->text().toStdString(), "43210");
    click(d.确认_按钮);
  });
  EXPECT_EQ(got, "43210");
}

TEST_F(ScaleReadingDialogTest, OpenFailuresTellTheDeviceAndTheCause) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  };
  const std::string device = pty.slave_path();
  // Held as a std::string so that the literals in the table can be joined to it with +.
  const std::string bad_settings = tickets::kScalePortBadSettings;
  // Declared outside the table so that the port opened by the busy case stays open after its
  // `arrange` returns.
  serial::Port holder;  // another program that has the scale's port
  // A port text outside COM1 to COM20 converts to number 0, hence "com0" in two messages. An
  // unusable baud rate, data bits or stop bits also becomes 0, but the port keeps its name, com3.
  const std::vector<Case> cases = {
      {"missing device", [&] { map_port("COM3", "/dev/station-no-such-tty"); },
       "打开端口com3 失败\n找不到设备/dev/station-no-such-tty"},
      {"port not in the list", [&] { set("端口号", "COM21"); }, "打开端口com0 失败\n" + bad_settings},
      {"no port", [&] { set("端口号", ""); }, "打开端口com0 失败\n" + bad_settings},
      {"no baud rate", [&] { set("波特率", ""); }, "打开端口com3 失败\n" + bad_settings},
      {"no data bits", [&] { set("数据位", ""); }, "打开端口com3 失败\n" + bad_settings},
      {"stop bits not in the list", [&] { set("停止位", "1.2"); }, "打开端口com3 失败\n" + bad_settings},
      {"busy", [&] { ASSERT_TRUE(holder.open(device, {}).ok()); }, "打开端口com3 失败\n" + device + "正被其他程序使用"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Saved afresh before `arrange`, so that a case spoils one thing only and does not inherit the
    // key blanked by the case before it.
    save_scale(kEqualsLowFirst);
    c.arrange();
    // No window is scripted: the dialog must not be shown.
    dialogs.expect_message(c.message).title("").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
    EXPECT_EQ(tickets::station_weighing(station)(tickets::WeighingMode::Scale, opener, {}), std::nullopt);
    // Checking the script in every round ties a message that did not appear to its own case.
    dialogs.verify();
    holder.close();
  }
}

TEST_F(ScaleReadingDialogTest, DeviceWithoutPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may open any device";
  save_scale(kEqualsLowFirst);
  // Mode 0 refuses the owner as well, so opening fails even for the user the pseudo-terminal
  // belongs to.
  ASSERT_EQ(::chmod(pty.slave_path().c_str(), 0), 0);
  dialogs.expect_message("打开端口com3 失败\n没有权限打开" + pty.slave_path() + "：请把当前用户加入 dialout 组后重新登录")
      .title("");
  EXPECT_EQ(tickets::station_weighing(station)(tickets::WeighingMode::Scale, opener, {}), std::nullopt);
}

TEST_F(ScaleReadingDialogTest, HighFirstYesReversesTheWeightCharactersReadAfreshAtEachOpening) {
  // Weight characters 0, 0, 2, 1 in frame order.
  const std::string frame("\x02" "0021", 5);
  // Frame length 5, start byte 2, weight offset 2, weight length 4: the field is the four
  // characters after the start byte, "0021", which reversed read 1200 and in frame order 21.
  save_scale({"5", "2", "2", "4", "是"});
  EXPECT_EQ(weigh([&](ScaleReadingDialog& d) {
              play_until_enabled(d, repeat(frame, 7));
              click(d.确认_按钮);
            }),
            "1200");
  set("高位在前", "否");
  EXPECT_EQ(weigh([&](ScaleReadingDialog& d) {
              play_until_enabled(d, repeat(frame, 7));
              click(d.确认_按钮);
            }),
            "21");
}

TEST_F(ScaleReadingDialogTest, SteadinessCarriesOverToTheNextOpening) {
  save_scale(kEqualsLowFirst);
  EXPECT_EQ(weigh([&](ScaleReadingDialog& d) {
              play_until_enabled(d, repeat(equals_frame(8800), 7));
              click(d.确认_按钮);
            }),
            "8800");
  // The truck still stands on the scale: the first frame enables 确认.
  EXPECT_EQ(weigh([&](ScaleReadingDialog& d) {
              // The carried-over count does not enable the button by itself; a frame has to arrive
              // first.
              EXPECT_FALSE(d.确认_按钮->isEnabled());
              play_until_enabled(d, equals_frame(8800));
              click(d.确认_按钮);
            }),
            "8800");
  EXPECT_GT(tickets::scale_steadiness(station).stable_count, 5);
}

TEST_F(ScaleReadingDialogTest, KeysMoveBetweenTheButtonsAndEnterTakesTheFocusedOne) {
  save_scale(kEqualsLowFirst);
  tickets::TakenWeight got = weigh([&](ScaleReadingDialog& d) {
    EXPECT_TRUE(d.取消_按钮->hasFocus()) << "确认 is disabled at first";
    // Left has nowhere to go while 确认 is disabled, so the focus stays; the same key moves it once
    // the reading is steady.
    press(d.取消_按钮, Qt::Key_Left);
    EXPECT_TRUE(d.取消_按钮->hasFocus());
    play_until_enabled(d, repeat(equals_frame(4500), 7));
    press(d.取消_按钮, Qt::Key_Left);
    EXPECT_TRUE(d.确认_按钮->hasFocus());
    press(d.确认_按钮, Qt::Key_Right);
    EXPECT_TRUE(d.取消_按钮->hasFocus());
    press(d.取消_按钮, Qt::Key_Left);
    press(d.确认_按钮, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(pty.wait_hang_up());
  });
  EXPECT_EQ(got, "4500");

  got = weigh([&](ScaleReadingDialog& d) {
    // The weight is still 4500, so one frame enables 确认, and that must not pull the focus away
    // from 取消.
    play_until_enabled(d, equals_frame(4500));
    ASSERT_TRUE(d.取消_按钮->hasFocus());
    // Key_Enter is the keypad's key and Key_Return, used above, the main one. With 取消 focused it
    // cancels, although a steady weight could be accepted.
    press(d.取消_按钮, Qt::Key_Enter);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(pty.wait_hang_up());
  });
  EXPECT_EQ(got, std::nullopt);
}

}  // namespace
}  // namespace scale_test
