// The render tests' one check, on small windows made to fail it: a caption
// cut off by its control (of each kind), a caption cut off by the parent
// that holds its control, a character without a glyph, a window drawn
// blank; and the same windows made to fit, which pass.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

#include "platform/ui/style.h"
#include "testing/render_check.h"

namespace {

// Each test gets its own window, and the controls it creates are children of that window, so the
// raw `new`s need no deletes: destroying `window` deletes them.
class RenderCheckTest : public ::testing::Test {
 protected:
  // Runs once for each suite, so again for ClippedKindTest. The style has to be in place before a
  // control is measured, because the pixel sizes in these tests depend on its font and margins.
  static void SetUpTestSuite() { ui::install_station_style(*qApp); }

  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("检查"));
    window->resize(400, 300);
    window->setAutoFillBackground(true);
  }

  // A failed ASSERT leaves only this method, not the test that called it. Callers therefore wrap
  // the call in ASSERT_NO_FATAL_FAILURE, so that nothing is measured on a window that never
  // appeared.
  void show() {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // What the check says of the window: the captions it finds clipped.
  std::vector<std::string> clipped() {
    std::vector<std::string> names;
    for (const auto& c : render_check::clipped_captions(*window)) names.push_back(c.where.toStdString());
    return names;
  }

  std::unique_ptr<QWidget> window;
};

using Names = std::vector<std::string>;

// A control of each kind, made by `make` at the given size with its text.
struct KindCase {
  const char* kind;
  std::function<QWidget*(QWidget*, const QString&)> make;
};

// GoogleTest finds this by argument-dependent lookup and prints the kind in its messages, in place
// of the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.kind; }

class ClippedKindTest : public RenderCheckTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ClippedKindTest, ACaptionWiderOrTallerThanItsControlFailsAndAFittingOnePasses) {
  const QString text = QStringLiteral("收款人身份证号");  // seven characters, 84 pixels at 12
  QWidget* fits = GetParam().make(window.get(), text);
  fits->setObjectName("fits");
  fits->setGeometry(10, 10, 160, 30);
  QWidget* narrow = GetParam().make(window.get(), text);
  narrow->setObjectName("narrow");
  // 60 pixels of width against 84 of text, while the height of 30 is ample: only the width can
  // fail.
  narrow->setGeometry(10, 60, 60, 30);
  QWidget* low = GetParam().make(window.get(), text);
  low->setObjectName("low");
  // The opposite case: 160 pixels take the 84 of text, but a height of 8 is less than the 12-pixel
  // characters.
  low->setGeometry(10, 110, 160, 8);
  ASSERT_NO_FATAL_FAILURE(show());
  EXPECT_EQ(clipped(), (Names{"narrow", "low"}));

  // What the render tests see: one failure naming the control.
  low->hide();
  // The macro demands exactly one non-fatal failure holding the given text, so only one faulty
  // control is visible at a time. The kind in the first argument keeps the names of the five runs
  // apart.
  EXPECT_NONFATAL_FAILURE(render_check::check_window(*window, "clipped-" + QString(GetParam().kind)),
                          "of narrow is clipped");
  narrow->hide();
  low->show();
  EXPECT_NONFATAL_FAILURE(render_check::check_window(*window, "low-" + QString(GetParam().kind)),
                          "of low is clipped");
  low->hide();
  EXPECT_EQ(clipped(), Names{});
  // No macro stands around this call, so a failure it reports is a failure of this test.
  render_check::check_window(*window, "fitting-" + QString(GetParam().kind));
}

// The last argument turns the kind into the test's name, so kinds must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ClippedKindTest,
    ::testing::Values(
        KindCase{"label", [](QWidget* p, const QString& t) { return new QLabel(t, p); }},
        KindCase{"button", [](QWidget* p, const QString& t) { return new QPushButton(t, p); }},
        KindCase{"check", [](QWidget* p, const QString& t) { return new QCheckBox(t, p); }},
        KindCase{"option", [](QWidget* p, const QString& t) { return new QRadioButton(t, p); }},
        KindCase{"tool", [](QWidget* p, const QString& t) {
                   // QToolButton has no constructor that takes a text, so it is set afterwards.
                   auto* b = new QToolButton(p);
                   b->setText(t);
                   return b;
                 }}),
    [](const auto& info) { return std::string(info.param.kind); });

TEST_F(RenderCheckTest, AButtonLeavesTheStylesMarginBesideItsCaption) {
  auto* button = new QPushButton(QStringLiteral("删除单据"), window.get());  // 48 pixels of text
  button->setObjectName("button");
  button->setGeometry(10, 10, 52, 30);  // 48 inside its frame: no room for the margin
  ASSERT_NO_FATAL_FAILURE(show());
  EXPECT_EQ(clipped(), Names{"button"});
  // 70 pixels leave 22 beside the 48 of text, enough for the frame and the margin.
  button->resize(70, 30);
  EXPECT_EQ(clipped(), Names{});
}

TEST_F(RenderCheckTest, AWrappedLabelNeedsTheHeightOfItsLines) {
  auto* label = new QLabel(QStringLiteral("请先选择一条付款记录，再删除它的明细"), window.get());
  label->setObjectName("wrapped");
  label->setWordWrap(true);
  // Eighteen characters of 12 pixels make 216, which take three lines at a width of 100: about 36
  // pixels of height, too much for 20 and well within 80.
  label->setGeometry(10, 10, 100, 20);
  ASSERT_NO_FATAL_FAILURE(show());
  EXPECT_EQ(clipped(), Names{"wrapped"}) << "three lines in one line's height";
  label->resize(100, 80);
  EXPECT_EQ(clipped(), Names{});
}

TEST_F(RenderCheckTest, ACaptionCutOffByItsParentFails) {
  auto* page = new QWidget(window.get());
  page->setGeometry(0, 0, 100, 100);
  auto* label = new QLabel(QStringLiteral("付款账号："), page);
  label->setObjectName("outside");
  label->setGeometry(60, 10, 90, 24);  // fits the label, not the page
  ASSERT_NO_FATAL_FAILURE(show());
  EXPECT_EQ(clipped(), Names{"outside"});
  // The text is 60 pixels long. From x = 60 it ran to 120, past the page's edge at 100; from x = 5
  // the whole label ends at 95.
  label->move(5, 10);
  EXPECT_EQ(clipped(), Names{});
}

TEST_F(RenderCheckTest, ARightAlignedLabelIsMeasuredWhereItsTextStands) {
  auto* label = new QLabel(QStringLiteral("余额："), window.get());
  label->setObjectName("right");
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Three characters need 36 pixels. Aligned right in 30, the text runs out over the left edge,
  // not the right one; 40 pixels hold it.
  label->setGeometry(10, 10, 30, 24);
  ASSERT_NO_FATAL_FAILURE(show());
  EXPECT_EQ(clipped(), Names{"right"});
  label->resize(40, 24);
  EXPECT_EQ(clipped(), Names{});
}

TEST_F(RenderCheckTest, AGroupBoxTitleWiderThanItsBoxFails) {
  auto* box = new QGroupBox(QStringLiteral("收款人身份证号码"), window.get());
  box->setObjectName("group");
  box->setGeometry(10, 10, 60, 80);
  ASSERT_NO_FATAL_FAILURE(show());
  EXPECT_EQ(clipped(), Names{"group"});
  box->resize(200, 80);
  EXPECT_EQ(clipped(), Names{});
}

TEST_F(RenderCheckTest, TabsTheirBarCannotShowFail) {
  auto* tabs = new QTabWidget(window.get());
  tabs->setGeometry(10, 10, 380, 200);
  // The pages are created without a parent because addTab hands them to the tab widget, which then
  // owns them.
  for (const char* caption : {"付款", "记录", "查询", "设置"}) tabs->addTab(new QWidget, QString::fromUtf8(caption));
  ASSERT_NO_FATAL_FAILURE(show());
  EXPECT_EQ(clipped(), Names{});
  tabs->resize(90, 200);  // two tabs and the scroll arrows at most
  QTest::qWait(0);
  // How many tabs drop out depends on the room the scroll arrows take, so the test asks only that
  // some caption is reported.
  EXPECT_FALSE(clipped().empty());
}

TEST_F(RenderCheckTest, AHiddenOrEmptyCaptionIsNotLookedAt) {
  auto* hidden = new QLabel(QStringLiteral("收款人身份证号"), window.get());
  hidden->setGeometry(10, 10, 20, 24);
  // A child hidden explicitly stays hidden when its window is shown, so this caption, far too wide
  // for 20 pixels, must not be reported.
  hidden->hide();
  auto* empty = new QPushButton(window.get());
  empty->setGeometry(10, 40, 4, 4);
  ASSERT_NO_FATAL_FAILURE(show());
  EXPECT_EQ(clipped(), Names{});
}

TEST_F(RenderCheckTest, ACharacterWithoutAGlyphFails) {
  QFont font(QString::fromLatin1(ui::kStationFontFamily));
  EXPECT_EQ(render_check::missing_glyphs(QStringLiteral("入库检斤"), font), "");
  // Only the character lacking a glyph comes back, not the one before it that the font has.
  EXPECT_EQ(render_check::missing_glyphs(QStringLiteral("检") + QChar(0xE000), font), QString(QChar(0xE000)))
      << "a private-use character has no glyph";
  auto* label = new QLabel(QStringLiteral("单号") + QChar(0xE000), window.get());
  label->setGeometry(10, 10, 100, 24);
  ASSERT_NO_FATAL_FAILURE(show());
  EXPECT_NONFATAL_FAILURE(render_check::check_window(*window, "missing-glyph"), "U+E000");
}

TEST_F(RenderCheckTest, ABlankWindowAndTooFewTextsFail) {
  ASSERT_NO_FATAL_FAILURE(show());
  EXPECT_NONFATAL_FAILURE(render_check::check_window(*window, "blank"), "is drawn blank");
  auto* label = new QLabel(QStringLiteral("付款记账"), window.get());
  label->setGeometry(10, 10, 100, 24);
  // A child added to a window already on screen stays hidden until it is shown itself.
  label->show();
  QTest::qWait(0);
  EXPECT_NONFATAL_FAILURE(render_check::check_window(*window, "few-texts", {3, {}}), "fewer texts");
  // One text is asked for and one is there, so the width, 401 against the window's 400, is the
  // only thing left to fail.
  EXPECT_NONFATAL_FAILURE(render_check::check_window(*window, "wrong-size", {1, QSize(401, 300)}), "401x300");
}

}  // namespace
