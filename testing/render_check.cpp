/*
 * Measures and inspects Qt widgets for the render tests and turns what it finds into GoogleTest
 * failures. check_window_in drives it: it grabs the window, saves the picture, samples its
 * colours, then passes the texts from shown_texts to missing_glyphs and reports what
 * clipped_captions returns. For clipping, a helper per kind of control rebuilds the style option,
 * asks the style for the text's room and measures the text. clipped then makes the one decision
 * for them all. No state is kept between calls, and all rectangles are in the coordinates of the
 * control being measured.
 */
#include "testing/render_check.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QWidget>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>

namespace render_check {

namespace {

// Lays the text out as Qt would draw it, fallback fonts included, and looks at the glyph indexes
// that come out. The count is added to *glyphs, so the caller must set it to zero first; null
// means no count is wanted.
bool has_missing_glyph(const QString& text, const QFont& font, int* glyphs) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  bool missing = false;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (quint32 index : run.glyphIndexes()) {
      if (glyphs) ++*glyphs;
      // Index 0 is the glyph a font draws for a character it does not have. The loop goes on after
      // finding one so that the count stays complete.
      if (index == 0) missing = true;
    }
  }
  return missing;
}

// The label that failures use to point at a control, following the same rule for each kind.
QString where(const QWidget& control) {
  return control.objectName().isEmpty() ? QString::fromLatin1(control.metaObject()->className()) : control.objectName();
}

// The part of the control (in its own coordinates) that its parents up to
// its window leave on screen.
QRect visible_part(const QWidget& control) {
  // Each parent's rectangle is mapped into the control's coordinates and intersected. A control 40
  // wide at x = 90 in a parent 100 wide sees that parent as starting at -90, so 10 pixels remain.
  // Only parents count: a sibling lying on top is not noticed.
  QRect part = control.rect();
  for (const QWidget* p = control.parentWidget(); p; p = p->parentWidget()) {
    part &= QRect(control.mapFrom(p, QPoint(0, 0)), p->size());
    // The window's own rectangle is applied before the walk stops; what lies above it is another
    // window and does not cut this one.
    if (p->isWindow()) break;
  }
  return part;
}

// A caption placed as its control aligns it, and whether it fits both the
// room the control gives it and what is left of the control on screen.
struct Placed {
  // The size of the text, with any icon or margin the caller adds to it.
  QSize needs;
  // Where the style or the label lets the text go, in the control's coordinates and not yet cut by
  // the parents.
  QRect room;
};

// Places the needed size in the room by its alignment and demands that the result lie wholly
// inside both the room and the visible part. The side matters: in a label 100 wide cut to 60, a
// text of 50 passes when left-aligned but fails when right-aligned, as it would start at 50. So a
// reported need may be smaller than the reported room. A control with nothing left on screen is
// reported with 0x0.
std::optional<ClippedCaption> clipped(const QWidget& control, const QString& text, const Placed& p,
                                      Qt::Alignment alignment) {
  const QRect drawn = QStyle::alignedRect(control.layoutDirection(), alignment, p.needs, p.room);
  if (p.room.contains(drawn) && visible_part(control).contains(drawn)) return std::nullopt;
  return ClippedCaption{where(control), text, p.needs, (p.room & visible_part(control)).size()};
}

// ---- what each kind of control gives its caption ---------------------------------------

// As QLabel lays out its text: the contents less the margin and the indent.
std::optional<ClippedCaption> clipped_label(const QLabel& label) {
  const QString text = label.text();
  if (text.isEmpty()) return std::nullopt;
  QRect room = label.contentsRect();
  const int m = label.margin();
  room.adjust(m, m, -m, -m);
  // Left and right are settled here for the layout direction and marked absolute, so the indent
  // below goes on the proper side and clipped does not mirror them again.
  const Qt::Alignment alignment = QStyle::visualAlignment(label.layoutDirection(), label.alignment());
  int indent = label.indent();
  // A negative indent means automatic: a framed label indents by half the width of an x less the
  // margin. With an x of 8 and a margin of 1 that is 8 / 2 - 1 = 3. An unframed label gets none.
  if (indent < 0 && label.frameWidth() > 0) indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - m;
  // The indent is taken only from the edge the text is aligned to, so a centred text loses no
  // room.
  if (indent > 0) {
    if (alignment & Qt::AlignLeft) room.setLeft(room.left() + indent);
    if (alignment & Qt::AlignRight) room.setRight(room.right() - indent);
    if (alignment & Qt::AlignTop) room.setTop(room.top() + indent);
    if (alignment & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
  }
  QSize needs;
  const bool rich = label.textFormat() == Qt::RichText ||
                    (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
  if (rich) {
    QTextDocument document;
    document.setDocumentMargin(0);  // as the label sets it
    document.setDefaultFont(label.font());
    document.setHtml(text);
    // With wrapping, the width is fixed to the room before measuring, so extra text shows up as
    // height. Without it, the ideal width is the unwrapped one. Fractions are rounded up: 20.2
    // needs 21 pixels.
    if (label.wordWrap()) document.setTextWidth(room.width());
    needs = QSize(static_cast<int>(std::ceil(label.wordWrap() ? document.size().width() : document.idealWidth())),
                  static_cast<int>(std::ceil(document.size().height())));
  } else if (label.wordWrap()) {
    // The rectangle is as wide as the room but practically without a bottom, so the height that
    // comes back is what the wrapped text really takes. Three lines of 16 come to about 48 and
    // fail in a room 40 high. Only the size is used, so the position given by the alignment does
    // not matter.
    needs = label.fontMetrics()
                .boundingRect(QRect(0, 0, room.width(), std::numeric_limits<int>::max() / 2),
                              static_cast<int>(alignment) | Qt::TextWordWrap, text)
                .size();
  } else {
    // Line breaks in the text start new lines here, so a caption of several lines adds to the
    // height.
    needs = label.fontMetrics().size(0, text);
  }
  return clipped(label, text, {needs, room}, alignment);
}

// A push button's text centred in its contents, with the style's margin.
std::optional<ClippedCaption> clipped_push_button(const QPushButton& button) {
  // The option must describe the button as it is, flags included, because the style works out the
  // contents rectangle and the margin from it.
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  option.icon = button.icon();
  option.iconSize = button.iconSize();
  if (button.isFlat()) option.features |= QStyleOptionButton::Flat;
  if (button.menu()) option.features |= QStyleOptionButton::HasMenu;
  if (button.autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
  if (button.isDefault()) option.features |= QStyleOptionButton::DefaultButton;
  const QStyle& style = *button.style();
  const QRect room = style.subElementRect(QStyle::SE_PushButtonContents, &option, &button);
  // With TextShowMnemonic the ampersand of a shortcut takes no width: "&Save" is measured as
  // "Save".
  QSize needs = button.fontMetrics().size(Qt::TextShowMnemonic, option.text);
  // The icon shares the row with the text, with a gap of 4: a text of 60 beside an icon of 16
  // needs 80.
  if (!option.icon.isNull()) needs.rwidth() += option.iconSize.width() + 4;
  // The margin the style keeps around a button's caption, across.
  needs.rwidth() += style.pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
  return clipped(button, option.text, {needs, room}, Qt::AlignCenter);
}

// A check or option box's text beside its indicator, as the style places it.
std::optional<ClippedCaption> clipped_box(const QAbstractButton& box, QStyle::SubElement contents) {
  // The caller passes the sub-element for a check box or for a radio button; the style leaves the
  // indicator out of that rectangle. The caption starts at its edge, so no button margin is added.
  QStyleOptionButton option;
  option.initFrom(&box);
  option.text = box.text();
  option.icon = box.icon();
  option.iconSize = box.iconSize();
  const QRect room = box.style()->subElementRect(contents, &option, &box);
  QSize needs = box.fontMetrics().size(Qt::TextShowMnemonic, option.text);
  if (!option.icon.isNull()) needs.rwidth() += option.iconSize.width() + 4;
  return clipped(box, option.text, {needs, room}, Qt::AlignLeft | Qt::AlignVCenter);
}

// A tool button that shows its text alone: centred inside its frame.
std::optional<ClippedCaption> clipped_tool_button(const QToolButton& button) {
  // A button that has an icon is skipped unless its style is text only. One without an icon is
  // measured whatever its style.
  if (button.toolButtonStyle() != Qt::ToolButtonTextOnly && !button.icon().isNull()) return std::nullopt;
  QStyleOptionToolButton option;
  option.initFrom(&button);
  option.text = button.text();
  option.toolButtonStyle = button.toolButtonStyle();
  option.subControls = QStyle::SC_ToolButton;
  const QStyle& style = *button.style();
  const int frame = style.pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
  const QRect room = style.subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, &button)
                         .adjusted(frame, frame, -frame, -frame);
  QSize needs = button.fontMetrics().size(Qt::TextShowMnemonic, option.text);
  needs.rwidth() += style.pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
  return clipped(button, option.text, {needs, room}, Qt::AlignCenter);
}

// A group box's title where the style puts it, inside the box.
std::optional<ClippedCaption> clipped_group_box(const QGroupBox& box) {
  const QString title = box.title();
  if (title.isEmpty()) return std::nullopt;
  QStyleOptionGroupBox option;
  option.initFrom(&box);
  option.text = title;
  option.lineWidth = 1;
  option.textAlignment = box.alignment();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (box.isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
  if (box.isFlat()) option.features |= QStyleOptionFrame::Flat;
  const QRect label = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
  const QSize needs = box.fontMetrics().size(Qt::TextShowMnemonic, title);
  // The part of the style's label rectangle that runs past the box is no room for the title, hence
  // the intersection.
  return clipped(box, title, {needs, label & box.rect()}, Qt::AlignLeft | Qt::AlignVCenter);
}

// Each tab's title in the text area the style gives the tab, on the bar.
void clipped_tabs(const QTabBar& bar, std::vector<ClippedCaption>& out) {
  // Tabs are measured one by one because one bar can yield several clipped titles, which are
  // appended to the caller's list. Hidden and untitled tabs are passed over.
  for (int i = 0; i < bar.count(); ++i) {
    if (!bar.isTabVisible(i) || bar.tabText(i).isEmpty()) continue;
    QStyleOptionTab option;
    option.initFrom(&bar);
    option.shape = bar.shape();
    option.text = bar.tabText(i);
    option.icon = bar.tabIcon(i);
    option.iconSize = bar.iconSize();
    option.rect = bar.tabRect(i);
    option.documentMode = bar.documentMode();
    // The style may lay out the current tab differently from the others, so it has to be told
    // which one it is.
    if (i == bar.currentIndex()) option.state |= QStyle::State_Selected;
    const QRect text_area = bar.style()->subElementRect(QStyle::SE_TabBarTabText, &option, &bar);
    const QSize needs = bar.fontMetrics().size(Qt::TextShowMnemonic, option.text);
    // A tab running off the bar keeps only the part on it: a text area from 180 to 239 on a bar
    // 200 wide leaves 20 pixels, too few for a title of 50.
    if (auto c = clipped(bar, option.text, {needs, text_area & bar.rect()}, Qt::AlignCenter)) out.push_back(*c);
  }
}

std::string size_text(const QSize& size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

}  // namespace

// The whole text is tried first, and only a failure leads to the search by character. A text that
// gave no glyphs at all also goes that way, since nothing was then shown to be present.
QString missing_glyphs(const QString& text, const QFont& font) {
  int glyphs = 0;
  if (!has_missing_glyph(text, font, &glyphs) && glyphs > 0) return {};
  // Name the characters themselves.
  QString result;
  for (const QChar c : text) {
    // White space is never named. If no single character is to blame, the whole text is returned
    // below, so the failure is not lost.
    if (!c.isSpace() && has_missing_glyph(QString(c), font, nullptr)) result += c;
  }
  return result.isEmpty() ? text : result;
}

// The search goes through all descendants, including hidden ones and those in dialogs parented to
// the window, which clipped_captions leaves out. Repeated texts are kept and count towards
// Expect::fewest_texts. The result is grouped by kind of control, not by place on screen.
std::vector<ShownText> shown_texts(QWidget& window) {
  std::vector<ShownText> all;
  const auto add = [&](const QString& text, const QFont& font, const QWidget& control) {
    if (!text.isEmpty()) all.push_back({text, font, where(control)});
  };
  add(window.windowTitle(), window.font(), window);
  for (QLabel* label : window.findChildren<QLabel*>()) add(label->text(), label->font(), *label);
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) add(button->text(), button->font(), *button);
  for (QGroupBox* box : window.findChildren<QGroupBox*>()) add(box->title(), box->font(), *box);
  for (QTabBar* bar : window.findChildren<QTabBar*>()) {
    for (int i = 0; i < bar->count(); ++i) add(bar->tabText(i), bar->font(), *bar);
  }
  for (QComboBox* combo : window.findChildren<QComboBox*>()) {
    for (int i = 0; i < combo->count(); ++i) add(combo->itemText(i), combo->font(), *combo);
  }
  for (QLineEdit* box : window.findChildren<QLineEdit*>()) add(box->text(), box->font(), *box);
  for (QPlainTextEdit* box : window.findChildren<QPlainTextEdit*>()) add(box->toPlainText(), box->font(), *box);
  for (QListWidget* list : window.findChildren<QListWidget*>()) {
    for (int i = 0; i < list->count(); ++i) add(list->item(i)->text(), list->font(), *list);
  }
  for (QTableWidget* grid : window.findChildren<QTableWidget*>()) {
    for (int c = 0; c < grid->columnCount(); ++c) {
      // Headers and cells without an item are null and skipped. Headers are read per column, so a
      // grid without rows still gives them.
      if (const QTableWidgetItem* header = grid->horizontalHeaderItem(c))
        add(header->text(), grid->horizontalHeader()->font(), *grid);
      for (int r = 0; r < grid->rowCount(); ++r) {
        if (const QTableWidgetItem* cell = grid->item(r, c)) add(cell->text(), grid->font(), *grid);
      }
    }
  }
  return all;
}

std::vector<ClippedCaption> clipped_captions(QWidget& window) {
  std::vector<ClippedCaption> found;
  // What this window shows: its own controls that are not hidden (a window
  // it opened is checked as a window of its own).
  const auto shown = [&](const QWidget* control) {
    // isVisibleTo asks whether the control would show if the window did, so a window not yet on
    // screen can be checked. Controls on a tab page that is not current are hidden and so not
    // measured.
    return control->window() == window.window() && control->isVisibleTo(&window);
  };
  const auto keep = [&](std::optional<ClippedCaption> c) {
    if (c) found.push_back(*c);
  };
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (shown(label)) keep(clipped_label(*label));
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    // Empty captions must be dropped here, as the button helpers do not test for them. Buttons of
    // a kind not named below are not measured.
    if (!shown(button) || button->text().isEmpty()) continue;
    if (auto* push = qobject_cast<QPushButton*>(button)) {
      keep(clipped_push_button(*push));
    } else if (qobject_cast<QCheckBox*>(button)) {
      keep(clipped_box(*button, QStyle::SE_CheckBoxContents));
    } else if (qobject_cast<QRadioButton*>(button)) {
      keep(clipped_box(*button, QStyle::SE_RadioButtonContents));
    } else if (auto* tool = qobject_cast<QToolButton*>(button)) {
      keep(clipped_tool_button(*tool));
    }
  }
  for (QGroupBox* box : window.findChildren<QGroupBox*>()) {
    if (shown(box)) keep(clipped_group_box(*box));
  }
  for (QTabBar* bar : window.findChildren<QTabBar*>()) {
    if (shown(bar)) clipped_tabs(*bar, found);
  }
  return found;
}

void save_png_in(const QString& folder, const QImage& image, const QString& name) {
  // A fatal assertion leaves only this function, so a caller that must stop as well has to wrap
  // the call, as check_window_in does.
  ASSERT_FALSE(image.isNull()) << name.toStdString();
  QDir().mkpath(folder);
  // The platform's name keeps runs on different Qt platforms from overwriting each other's
  // pictures. All three parts are filled in by one arg call, so a percent sign in a name is not
  // taken for a placeholder.
  const QString file = QStringLiteral("%1/%2-%3.png").arg(folder, name, QGuiApplication::platformName());
  EXPECT_TRUE(image.save(file)) << file.toStdString();
}

void check_window_in(const QString& folder, QWidget& window, const QString& name, const Expect& expect) {
  const std::string shown_name = name.toStdString();
  // The picture is saved before anything is judged, so it is there to look at when a later check
  // fails. Only a null image or a fatal failure in saving ends the function early; the other
  // failures are collected, and one run reports them all.
  const QImage image = window.grab().toImage();
  ASSERT_NO_FATAL_FAILURE(save_png_in(folder, image, name));

  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 3u) << shown_name << " is drawn blank";
  if (expect.size.isValid()) {
    // The image is in device pixels, the expected size in logical ones: 1600x1200 at a ratio of 2
    // is compared as 800x600. A default Expect has an invalid size, which skips this.
    const QSize drawn = image.size() / image.devicePixelRatio();
    EXPECT_EQ(size_text(drawn), size_text(expect.size)) << shown_name << " is not drawn at its size";
  }

  const std::vector<ShownText> texts = shown_texts(window);
  EXPECT_GE(texts.size(), expect.fewest_texts) << shown_name << " holds fewer texts than it shows";
  for (const ShownText& t : texts) {
    const QString missing = missing_glyphs(t.text, t.font);
    if (missing.isEmpty()) continue;
    QString codes;
    // Codes are padded to four hexadecimal digits and put in capitals: é becomes U+00E9.
    for (const QChar c : missing) codes += QStringLiteral(" U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    ADD_FAILURE() << shown_name << ": \"" << t.text.toStdString() << "\" in " << t.where.toStdString() << " ("
                  << QFontInfo(t.font).family().toStdString() << ") has no glyph for" << codes.toStdString();
  }
  for (const ClippedCaption& c : clipped_captions(window)) {
    ADD_FAILURE() << shown_name << ": the caption \"" << c.text.toStdString() << "\" of " << c.where.toStdString()
                  << " is clipped: it needs " << size_text(c.needs) << " and has " << size_text(c.has);
  }
}

}  // namespace render_check
