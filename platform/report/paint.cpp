// Painting laid-out pages, and the mapping of template font names to the
// installed families.
//
// Most texts of a report are single lines in plain fonts (cells of the
// detail grid). Those are painted as glyph runs straight from the font, which
// skips Qt's text layout and keeps a long report quick to print; anything
// else (wrapping, bold, a character the font lacks, a text wider than its
// box) goes through QPainter::drawText with font fallback and clipping.
#include "platform/report/detail/document.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace report {
namespace {

// The family list is read on the first call and kept for the life of the process, so a font
// registered later is not seen by the lookups below.
const QStringList& installed_families() {
  static const QStringList families = QFontDatabase::families();
  return families;
}

// The order of the names is the order of preference. An empty string means that none of them is
// installed.
QString first_installed(std::initializer_list<const char*> names) {
  for (const char* n : names) {
    const QString name = QString::fromUtf8(n);
    if (installed_families().contains(name, Qt::CaseInsensitive)) return name;
  }
  return {};
}

QString cjk_sans() {
  static const QString f = first_installed({"WenQuanYi Micro Hei", "Noto Sans CJK SC", "WenQuanYi Zen Hei",
                                            "Droid Sans Fallback", "AR PL UMing CN"});
  return f;
}

QString cjk_serif() {
  // Serif falls back to the sans family, so the result is empty only when cjk_sans() is empty as
  // well.
  static const QString f = [] {
    const QString s = first_installed({"Noto Serif CJK SC", "AR PL UMing CN", "AR PL SungtiL GB"});
    return s.isEmpty() ? cjk_sans() : s;
  }();
  return f;
}

// The CJK names are mapped before asking what is installed, so 宋体 becomes the substitute serif
// family even on a system that has 宋体 itself. A Latin name whose substitutes are missing falls
// through to the checks at the end.
QString resolve(const std::string& template_name) {
  const QString name = QString::fromStdString(template_name).trimmed();
  static const char* const serif_cjk[] = {"宋体", "新宋体", "SimSun", "NSimSun", "仿宋", "仿宋_GB2312",
                                          "FangSong", "楷体", "楷体_GB2312", "KaiTi", "隶书"};
  static const char* const sans_cjk[] = {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei", "幼圆",
                                         "等线"};
  for (const char* n : serif_cjk)
    if (name.compare(QString::fromUtf8(n), Qt::CaseInsensitive) == 0) return cjk_serif();
  for (const char* n : sans_cjk)
    if (name.compare(QString::fromUtf8(n), Qt::CaseInsensitive) == 0) return cjk_sans();
  if (name.compare("Arial", Qt::CaseInsensitive) == 0 || name.compare("Helvetica", Qt::CaseInsensitive) == 0 ||
      name.compare("Tahoma", Qt::CaseInsensitive) == 0 || name.compare("Verdana", Qt::CaseInsensitive) == 0) {
    const QString f = first_installed({"Liberation Sans", "DejaVu Sans"});
    if (!f.isEmpty()) return f;
  }
  if (name.compare("Times New Roman", Qt::CaseInsensitive) == 0) {
    const QString f = first_installed({"Liberation Serif", "DejaVu Serif"});
    if (!f.isEmpty()) return f;
  }
  if (name.startsWith("Courier", Qt::CaseInsensitive)) {
    const QString f = first_installed({"Liberation Mono", "DejaVu Sans Mono"});
    if (!f.isEmpty()) return f;
  }
  if (!name.isEmpty() && installed_families().contains(name, Qt::CaseInsensitive)) return name;
  return cjk_sans().isEmpty() ? QStringLiteral("Sans Serif") : cjk_sans();
}

// Center wins over right and top over bottom; with none of these bits set the text goes left and
// vertically centered. draw_fast() tests the bits in the same order, which keeps texts of both
// paths aligned alike.
Qt::Alignment qt_align(int code) {
  Qt::Alignment a;
  a |= (code & align::kCenter) ? Qt::AlignHCenter : (code & align::kRight) ? Qt::AlignRight : Qt::AlignLeft;
  a |= (code & align::kTop) ? Qt::AlignTop : (code & align::kBottom) ? Qt::AlignBottom : Qt::AlignVCenter;
  return a;
}

// The fonts of one document at one scale.
struct FontSet {
  struct Entry {
    QFont font;
    QRawFont raw;  // invalid: always the general path
  };
  // Runs parallel to doc.fonts, so Item::font indexes both.
  std::vector<Entry> entries;

  FontSet(const Document& doc, double px_per_mm, double device_dpi) {
    const double px_per_pt = px_per_mm * 25.4 / 72.0;
    for (const FontSpec& spec : doc.fonts) {
      Entry e;
      e.font = make_font(spec);
      // QFont turns points into pixels with the device's dpi, so the wanted pixel size is
      // converted back through it. At 4 px per mm a 12 pt font should be 12 * 4 * 25.4 / 72 =
      // 16.93 px high, which a 96 dpi device gets from 12.7 points. The floor of 0.1 is there
      // because Qt rejects sizes of zero or less.
      e.font.setPointSizeF(std::max(0.1, spec.size * px_per_pt * 72.0 / device_dpi));
      if (!spec.bold && !spec.italic && !spec.underline) {
        QFont base = make_font(spec);
        // Just the one family, without the fallback make_font() adds: a glyph index has a meaning
        // in a single font, and a character that font lacks has to come out as glyph 0 so that
        // draw_fast() turns the text down.
        base.setFamilies({font_family(spec.name)});
        e.raw = QRawFont::fromFont(base);
        // QRawFont is sized in pixels, so the device's dpi plays no part here.
        if (e.raw.isValid()) e.raw.setPixelSize(std::max(0.1, spec.size * px_per_pt));
      }
      entries.push_back(std::move(e));
    }
  }
};

// A single line through the font's own glyphs; false when that cannot show
// the text as it should be.
bool draw_fast(QPainter& painter, const QRawFont& raw, const QRectF& rect, const QString& text, int code) {
  if (!raw.isValid() || text.isEmpty()) return false;
  QVector<quint32> glyphs = raw.glyphIndexesForString(text);
  if (glyphs.size() != text.size()) return false;  // surrogates and the like
  // Glyph 0 is the font's missing-glyph mark; the general path can take the character from a
  // fallback family instead.
  for (quint32 g : glyphs)
    if (g == 0) return false;
  const QVector<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
  // Each glyph starts where the advances before it end: advances of 5, 6 and 5 give positions 0, 5
  // and 11, and x ends as the text width 16.
  QVector<QPointF> positions(glyphs.size());
  qreal x = 0;
  for (int i = 0; i < glyphs.size(); ++i) {
    positions[i] = QPointF(x, 0);
    x += advances[i].x();
  }
  // Half a pixel of overrun is accepted: in a box 100 wide a text of 100.4 is painted here, one of
  // 100.6 is not.
  if (x > rect.width() + 0.5) return false;  // needs clipping
  const qreal ascent = raw.ascent(), descent = raw.descent();
  qreal left = rect.left();
  if (code & align::kCenter) left = rect.left() + (rect.width() - x) / 2;
  else if (code & align::kRight) left = rect.right() - x;
  // A glyph run is placed by its baseline, not its top. Centered in a box 20 high, with ascent 10
  // and descent 4, the text starts 3 below the top edge and the baseline lies at 13.
  qreal baseline;
  if (code & align::kTop) baseline = rect.top() + ascent;
  else if (code & align::kBottom) baseline = rect.bottom() - descent;
  else baseline = rect.top() + (rect.height() - ascent - descent) / 2 + ascent;
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  // The refusals all come before this first paint call, so after a false the caller can draw the
  // text again without doubling it.
  painter.drawGlyphRun(QPointF(left, baseline), run);
  return true;
}

QPen make_pen(double points, double px_per_mm) {
  QPen pen(Qt::black);
  // One point at 4 px per mm is 25.4 / 72 * 4 = 1.41 px. Width 0, which negative values also
  // become, is Qt's cosmetic pen: one pixel wide at any scale.
  pen.setWidthF(std::max(0.0, points * 25.4 / 72.0 * px_per_mm));
  // A flat cap ends the stroke at its end point; QPen's default square cap would stick out by half
  // the pen width.
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

// Joins lines that continue one another (the cell borders of consecutive
// rows), so a page of grid lines is a few long strokes.
std::vector<QLineF> merged_lines(const std::vector<const Item*>& lines) {
  // An axis-parallel line: fixed is the x of a vertical line or the y of a horizontal one, and
  // from <= to is its span along the other axis.
  struct Seg {
    bool vertical;
    double fixed, from, to;
  };
  std::vector<Seg> straight;
  std::vector<QLineF> out;
  for (const Item* it : lines) {
    if (it->w == 0) {
      straight.push_back({true, it->x, std::min(it->y, it->y + it->h), std::max(it->y, it->y + it->h)});
    } else if (it->h == 0) {
      straight.push_back({false, it->y, std::min(it->x, it->x + it->w), std::max(it->x, it->x + it->w)});
    } else {
      // Slanted lines are passed on unmerged.
      out.emplace_back(it->x, it->y, it->x + it->w, it->y + it->h);
    }
  }
  // Sorting brings lines of the same direction and position together, ordered by their start, so
  // the single forward pass below finds the neighbours to join.
  std::sort(straight.begin(), straight.end(), [](const Seg& a, const Seg& b) {
    if (a.vertical != b.vertical) return a.vertical < b.vertical;
    if (a.fixed != b.fixed) return a.fixed < b.fixed;
    return a.from < b.from;
  });
  constexpr double kTouch = 1e-6;
  // Horizontal lines at the same y spanning 0 to 20, 20 to 45 and 50 to 60 come out as two
  // strokes, 0 to 45 and 50 to 60.
  for (std::size_t i = 0; i < straight.size();) {
    Seg s = straight[i++];
    while (i < straight.size() && straight[i].vertical == s.vertical &&
           std::fabs(straight[i].fixed - s.fixed) < kTouch && straight[i].from <= s.to + kTouch) {
      // The maximum matters when the next line lies inside the current one: 0 to 50 followed by 10
      // to 20 must stay 0 to 50.
      s.to = std::max(s.to, straight[i].to);
      ++i;
    }
    if (s.vertical) out.emplace_back(s.fixed, s.from, s.fixed, s.to);
    else out.emplace_back(s.from, s.fixed, s.to, s.fixed);
  }
  return out;
}

}  // namespace

QString font_family(const std::string& template_name) {
  static QHash<QString, QString> cache;
  const QString key = QString::fromStdString(template_name);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.insert(key, resolve(template_name));
  return *it;
}

QFont make_font(const FontSpec& spec) {
  QFont f;
  QStringList families{font_family(spec.name)};
  // The CJK family goes behind the named one, so drawText finds Chinese characters that a Latin
  // font lacks.
  if (!cjk_sans().isEmpty() && families.front() != cjk_sans()) families << cjk_sans();
  f.setFamilies(families);
  f.setPointSizeF(spec.size > 0 ? spec.size : 10.5);
  f.setBold(spec.bold);
  f.setItalic(spec.italic);
  f.setUnderline(spec.underline);
  return f;
}

std::vector<std::string> Document::page_texts(int page) const {
  std::vector<std::string> out;
  if (page < 0 || page >= static_cast<int>(pages.size())) return out;
  std::vector<const Item*> texts;
  for (const Item& it : pages[page].items)
    if (it.kind == Item::Text && !it.text.isEmpty()) texts.push_back(&it);
  // Gives reading order: tops within 0.01 of each other count as one row, which runs from left to
  // right.
  std::stable_sort(texts.begin(), texts.end(), [](const Item* a, const Item* b) {
    if (std::fabs(a->y - b->y) > 0.01) return a->y < b->y;
    return a->x < b->x;
  });
  for (const Item* it : texts) out.push_back(it->text.toStdString());
  return out;
}

// The page's top left corner lands on origin, and an index out of range paints nothing. Lines go
// down first, then rectangles, then texts, so texts end up on top. The painter's state is restored
// at the end.
void paint_page(QPainter& painter, const Document& document, int index, double px_per_mm, QPointF origin) {
  if (index < 0 || index >= static_cast<int>(document.pages.size())) return;
  const Page& page = document.pages[index];
  const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
  // The fonts of the last painted page serve the next one at the same scale
  // (a long report paints hundreds of pages). Never destroyed: its raw
  // fonts must not outlive the application at exit.
  struct FontCache {
    std::vector<FontSpec> specs;
    double px_per_mm = 0, dpi = 0;
    std::unique_ptr<FontSet> fonts;
  };
  static FontCache* const cache = new FontCache;
  const double device_dpi = dpi > 0 ? dpi : 96.0;
  // The font lists are compared by value against a copy, so another document with equal fonts
  // reuses the set. There is a single slot: painting in turn at two scales rebuilds the fonts at
  // each change.
  if (!cache->fonts || cache->px_per_mm != px_per_mm || cache->dpi != device_dpi || !(cache->specs == document.fonts)) {
    cache->fonts = std::make_unique<FontSet>(document, px_per_mm, device_dpi);
    cache->specs = document.fonts;
    cache->px_per_mm = px_per_mm;
    cache->dpi = device_dpi;
  }
  const FontSet& fonts = *cache->fonts;
  auto px = [&](double mm) { return mm * px_per_mm; };

  painter.save();
  painter.translate(origin);
  painter.setBrush(Qt::NoBrush);

  // Lines first, gathered by pen.
  std::map<double, std::vector<const Item*>> lines_by_pen;
  for (const Item& it : page.items)
    if (it.kind == Item::Line) lines_by_pen[it.pen].push_back(&it);
  for (const auto& [pen, items] : lines_by_pen) {
    painter.setPen(make_pen(pen, px_per_mm));
    // Merging happens in millimetres, before scaling, so the touch tolerance means the same at
    // every resolution.
    std::vector<QLineF> lines = merged_lines(items);
    for (QLineF& l : lines) l = QLineF(px(l.x1()), px(l.y1()), px(l.x2()), px(l.y2()));
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
  }
  for (const Item& it : page.items) {
    if (it.kind != Item::Rect) continue;
    painter.setPen(make_pen(it.pen, px_per_mm));
    painter.drawRect(QRectF(px(it.x), px(it.y), px(it.w), px(it.h)));
  }

  painter.setPen(Qt::black);
  int current_font = -1;
  for (const Item& it : page.items) {
    if (it.kind != Item::Text || it.text.isEmpty()) continue;
    // An index outside the font list becomes -1; such a text skips draw_fast() and is drawn in the
    // font the painter holds at that moment.
    const int f = (it.font >= 0 && it.font < static_cast<int>(fonts.entries.size())) ? it.font : -1;
    const QRectF rect(px(it.x), px(it.y), px(it.w), px(it.h));
    if (f >= 0 && !it.wrap && draw_fast(painter, fonts.entries[f].raw, rect, it.text, it.text_align)) continue;
    // draw_fast() leaves the painter's font alone, so current_font stays right across the texts it
    // paints.
    if (f != current_font && f >= 0) {
      painter.setFont(fonts.entries[f].font);
      current_font = f;
    }
    int flags = static_cast<int>(qt_align(it.text_align));
    if (it.wrap) flags |= Qt::TextWordWrap;
    // Saved after setFont(), so the restore below drops the clip but keeps the font that
    // current_font records.
    painter.save();
    // Intersecting keeps a clip set by the caller, such as the sheet's edge in the preview.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(rect, flags, it.text);
    painter.restore();
  }
  painter.restore();
}

}  // namespace report
