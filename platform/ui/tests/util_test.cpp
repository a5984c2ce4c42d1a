/*
 * Checks the small conversion helpers behind the controls and dialogs: colour values, file filters
 * and message box answers. The colour and filter tests run tables of input and expected output
 * through the functions, and colours are converted back as well. The message box tests fix which
 * answers belong to which set of buttons, and the numbers behind them. No test shares state with
 * another.
 */
#include <gtest/gtest.h>

#include "platform/ui/colour.h"
#include "platform/ui/dialogs.h"

namespace {

// One colour in both forms. Red is the lowest byte of the Windows value: 0x00336699 gives red
// 0x99, green 0x66 and blue 0x33.
struct ColourCase {
  long long windows;
  int red, green, blue;
};

TEST(WindowsColour, ConvertsBothWays) {
  const std::vector<ColourCase> cases = {
      {32768, 0, 128, 0},         // the caption text default
      {12632256, 192, 192, 192},  // grey
      {16711680, 0, 0, 255},      // blue: the high byte is blue
      {16777215, 255, 255, 255},
      {0, 0, 0, 0},
      {0x00336699, 0x99, 0x66, 0x33},
  };
  for (const ColourCase& c : cases) {
    // Adds the Windows value to a failure message, since the checks in the loop look alike for
    // every row.
    SCOPED_TRACE(c.windows);
    const QColor colour = ui::from_windows_colour(c.windows);
    EXPECT_EQ(colour.red(), c.red);
    EXPECT_EQ(colour.green(), c.green);
    EXPECT_EQ(colour.blue(), c.blue);
    EXPECT_EQ(ui::to_windows_colour(colour), c.windows);
  }
}

TEST(WindowsColour, IgnoresBitsAboveTheThreeColourBytes) {
  EXPECT_EQ(ui::from_windows_colour(0x7F0000FF), QColor(255, 0, 0));
  // -1 has all bits set, so its three low bytes are 255 each: white.
  EXPECT_EQ(ui::from_windows_colour(-1), QColor(255, 255, 255));
  // The alpha of 10 is dropped on the way back; only the three colour bytes remain.
  EXPECT_EQ(ui::to_windows_colour(QColor(1, 2, 3, 10)), 0x030201);
}

// The Windows form alternates description and pattern, split by bars, and the last bar is
// optional. Qt wants the patterns in brackets, with spaces for semicolons and ";;" between
// entries. An entry without a description becomes its bare pattern.
TEST(FileFilter, WindowsFormBecomesQtForm) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"数据文件 *.dat|*.dat|", "数据文件 *.dat (*.dat)"},
      {"数据文件 *.dat|*.dat", "数据文件 *.dat (*.dat)"},
      {"模板|*.grf|所有文件|*.*|", "模板 (*.grf);;所有文件 (*.*)"},
      {"图片|*.jpg;*.bmp|", "图片 (*.jpg *.bmp)"},
      {"", ""},
      {"|*.dat|", "*.dat"},
  };
  for (const auto& [windows, qt] : cases) {
    EXPECT_EQ(ui::qt_file_filter(windows), qt) << windows;
  }
}

TEST(MessageBoxButtons, AnswersBelongToTheirBoxes) {
  EXPECT_TRUE(ui::is_button_of(ui::Buttons::YesNo, ui::kYes));
  EXPECT_TRUE(ui::is_button_of(ui::Buttons::YesNo, ui::kNo));
  EXPECT_FALSE(ui::is_button_of(ui::Buttons::YesNo, ui::kOk));
  EXPECT_FALSE(ui::is_button_of(ui::Buttons::Ok, ui::kCancel));
  EXPECT_TRUE(ui::is_button_of(ui::Buttons::OkCancel, ui::kCancel));
  EXPECT_TRUE(ui::is_button_of(ui::Buttons::AbortRetryIgnore, ui::kIgnore));
}

TEST(MessageBoxButtons, ClosingABoxAnswersCancelOrNo) {
  EXPECT_EQ(ui::escape_answer(ui::Buttons::Ok), ui::kOk);
  EXPECT_EQ(ui::escape_answer(ui::Buttons::OkCancel), ui::kCancel);
  EXPECT_EQ(ui::escape_answer(ui::Buttons::YesNo), ui::kNo);
  EXPECT_EQ(ui::escape_answer(ui::Buttons::YesNoCancel), ui::kCancel);
  EXPECT_EQ(ui::escape_answer(ui::Buttons::RetryCancel), ui::kCancel);
  // This box has neither Cancel nor No, so closing it counts as Ignore.
  EXPECT_EQ(ui::escape_answer(ui::Buttons::AbortRetryIgnore), ui::kIgnore);
  // The codes the windows compare with.
  EXPECT_EQ(ui::kOk, 0);
  EXPECT_EQ(ui::kCancel, 1);
  EXPECT_EQ(ui::kYes, 5);
  EXPECT_EQ(ui::kNo, 6);
}

}  // namespace
