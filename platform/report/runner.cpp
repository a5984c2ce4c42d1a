// Running a report: reading its rows, raising the per-record event, and
// laying the bands, groups and rows out on pages (printing) or into grid
// rows (display viewer).
#include "platform/report/detail/runner.h"

#include <algorithm>
#include <cmath>

namespace report {

// ---------------------------------------------------------------- flows ----

int Flow::font_index(const FontSpec& spec) {
  // Items refer to fonts by their index in this list. The list only grows here, so an index handed
  // out earlier stays good; a font equal to a listed one shares its entry.
  auto& fonts = document_.fonts;
  for (std::size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i] == spec) return static_cast<int>(i);
  fonts.push_back(spec);
  return static_cast<int>(fonts.size()) - 1;
}

// Moves the block's items onto the last page, turning their y from block-relative into
// page-relative. The block's list is emptied but its height stays, so callers may still advance by
// block.height afterwards.
void Flow::put(Block& block, double y) {
  Page& page = document_.pages.back();
  const QString number = QString::number(page_number());
  for (Item& it : block.items) {
    it.y += y;
    if (it.page_vars) {
      it.text.replace(QChar(kPageNumberMark), number);
      if (!it.text.contains(QChar(kPageCountMark))) {
        // The page number is settled by now, so an item without a count mark is finished and
        // Flow::finish passes it over.
        it.page_vars = false;
      } else if (known_page_count > 0) {
        it.text.replace(QChar(kPageCountMark), QString::number(known_page_count));
        it.page_vars = false;
      } else {
        // The total is not known yet: the mark stays in the text, and this flag tells finish that
        // a second walk over the pages is needed.
        has_page_count_ = true;
      }
    }
    page.items.push_back(std::move(it));
  }
  block.items.clear();
}

// Fills in the page count once no more pages can come. A document without pages gets one empty
// page, so the count is at least 1.
void Flow::finish() {
  if (document_.pages.empty()) document_.pages.emplace_back();
  if (!has_page_count_) return;
  const QString count = QString::number(static_cast<int>(document_.pages.size()));
  for (Page& page : document_.pages)
    for (Item& it : page.items)
      if (it.page_vars) {
        it.text.replace(QChar(kPageCountMark), count);
        it.page_vars = false;
      }
}

PageFlow::PageFlow(Document& document) : Flow(document) {}

// Breaks the page first when the block does not fit, except on a fresh page: a block taller than
// the whole body is then laid down and overruns, since another break would gain it no room. With
// the body ending at 272 mm and y_ at 267, a block of 5 mm still fits and one of 6 mm goes to the
// next page. The 1e-6 absorbs rounding in the summed heights.
void PageFlow::place(Block&& block) {
  if (document_.pages.empty() || !started_) new_page();
  if (!fresh_ && y_ + block.height > body_bottom() + 1e-6) {
    end_page();
    // Called while the ended page is still the last one and already has its footer, but before
    // finish. A count mark still unresolved on it would reach the receiver as it is, which is why
    // run_pages counts the pages beforehand.
    if (page_done) page_done(page_number() - 1);
    new_page();
  }
  put(block, y_);
  y_ += block.height;
  fresh_ = false;
  // Comes after the block is down. A page break inside this same call therefore still sees the
  // state noted for the block before it.
  if (on_placed) on_placed();
}

// Places a block that does not count as content: a page that was fresh stays fresh while the block
// ends within the body. An oversized first row then follows the column titles on the same page
// instead of leaving them alone there.
void PageFlow::place_furniture(Block&& block) {
  const bool fresh = document_.pages.empty() || !started_ || fresh_;
  place(std::move(block));
  fresh_ = fresh && y_ <= body_bottom() + 1e-6;
}

// Lowest y, in mm, that content may reach. Margins are held in cm, footer_height in mm: a 297 mm
// page with a 1.5 cm bottom margin and a 10 mm footer gives 297 - 15 - 10 = 272.
double PageFlow::body_bottom() const {
  return document_.height_mm() - document_.setup.margin_bottom * 10.0 - footer_height;
}

// The blocks from page_start go through put, not place: they raise no on_placed and leave fresh_
// set, so a page holding just its header still accepts a block of any height.
void PageFlow::new_page() {
  document_.pages.emplace_back();
  started_ = true;
  y_ = document_.setup.margin_top * 10.0;
  fresh_ = true;
  if (page_start) {
    std::vector<Block> blocks = page_start();
    for (Block& b : blocks) {
      put(b, y_);
      y_ += b.height;
    }
  }
}

// The footer starts where the body ends. body_bottom has already kept footer_height free, so
// nothing is checked for fit and no break can start from here.
void PageFlow::end_page() {
  if (!page_end || document_.pages.empty()) return;
  std::vector<Block> blocks = page_end();
  double y = body_bottom();
  for (Block& b : blocks) {
    put(b, y);
    y += b.height;
  }
}

// A run that placed nothing still gets one page with header and footer. Flow::finish must come
// before the last page_done, so that the last page is handed over with its count filled in.
void PageFlow::finish() {
  if (!started_) new_page();
  end_page();
  Flow::finish();
  if (page_done) page_done(page_number() - 1);
}

// One page takes everything, however tall. It is added at once because put writes to the last page
// and place never starts one.
ContinuousFlow::ContinuousFlow(Document& document) : Flow(document) {
  document_.pages.emplace_back();
}

void ContinuousFlow::place(Block&& block) {
  put(block, y_);
  y_ += block.height;
}

// --------------------------------------------------------------- runner ----

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

constexpr const char* kNoSource = "报表没有数据来源";

// The page variables go by either of two names. expand tests them before parameters and fields, so
// a field with one of these names cannot be reached from a memo text.
bool is_page_number(std::string_view n) { return n == "页码" || same_name(n, "PageNumber"); }
bool is_page_count(std::string_view n) { return n == "页数" || same_name(n, "PageCount"); }

// Splits at commas and semicolons, trims spaces and drops empty parts: "a, b;;c" gives a, b and c.
// After the last part i becomes size + 1, which ends the loop.
std::vector<std::string> split_names(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= s.size()) {
    std::size_t j = s.find_first_of(",;", i);
    if (j == std::string::npos) j = s.size();
    std::string part = s.substr(i, j - i);
    while (!part.empty() && part.front() == ' ') part.erase(part.begin());
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (!part.empty()) out.push_back(part);
    i = j + 1;
  }
  return out;
}

}  // namespace

// The origin given here counts for a sub-report run through run_into; lay_out_pages replaces it
// with the left margin and run_display with 0.
Runner::Runner(Report& report, double x_origin_mm) : report_(report), x_origin_(x_origin_mm) {}

// The first error is kept, later ones are dropped. It is noted on this report and on its root, so
// a failure inside a sub-report also shows on the report that was asked for. An empty reason gets
// a general text, as an empty query_error_ means no error.
void Runner::record_error(const std::string& why) {
  const std::string text = why.empty() ? std::string("查询失败") : why;
  if (report_.query_error_.empty()) report_.query_error_ = text;
  Report& root = report_.root();
  if (root.query_error_.empty()) root.query_error_ = text;
}

// Reads the rows, unless the counting pass has just read them, then rebuilds the column, field and
// group tables from the report's present settings. The rebuilding is done on every run, also when
// the rows are kept.
void Runner::fetch() {
  DataSource* source = report_.data_source();
  if (!reuse_data_ || !detail_) {
    // The rows of the last run go before the new ones are read, so a long
    // query never holds both.
    detail_.reset();
    report_.data_.reset();
    // data_ is a plain pointer into the table detail_ holds, so it must not outlive the reset
    // above.
    data_ = nullptr;
    // A query with no source to read it is a failure: no data file was
    // given, which a list without rows must not hide.
    if (!report_.detail_.query.empty()) {
      std::string why = source ? std::string() : std::string(kNoSource);
      if (auto rows = source ? source->fetch_shared(report_.detail_.query, &why) : nullptr) {
        detail_ = std::move(rows);
      } else {
        record_error(why);
      }
    }
    // An empty table takes the place of no query or a failed one. After fetch data_ is therefore
    // never null, and the other methods use it without a test.
    if (!detail_) detail_ = std::make_shared<const Table>();
    record_ = Table();
    if (!report_.record_query_.empty()) {
      std::string why = source ? std::string() : std::string(kNoSource);
      if (auto rows = source ? source->fetch_shared(report_.record_query_, &why) : nullptr) {
        // The record set is kept as a copy of its own. Its failure is recorded but leaves the
        // detail rows in use.
        record_ = *rows;
      } else {
        record_error(why);
      }
    }
  }
  report_.data_ = detail_;
  data_ = detail_.get();

  // Fields: declared ones by their column, then every result column.
  report_.field_columns_.clear();
  // Kept in step with detail_.fields, one entry per field. It has to be filled before the columns
  // and groups below, which resolve their names through it.
  for (const Field& f : report_.detail_.fields)
    report_.field_columns_.push_back(data_->column_index(f.column.empty() ? f.name : f.column));

  // Columns: a copy, so handlers that add columns do not disturb this run.
  columns_.clear();
  // Only visible columns take up width. With left 1 cm and widths 2, 3 (hidden) and 4 cm, the
  // visible ones start at 10 and 30 mm and grid_right_ is 70. x_origin_ is added later, when
  // drawing.
  double x = report_.detail_.left * 10.0;
  for (const Column& c : report_.detail_.columns) {
    RunColumn rc;
    rc.column = c;
    // A column without a field looks for its own name. A negative index keeps the column in the
    // grid with blank cells.
    rc.data_index = data_index_of_field(c.field.empty() ? c.name : c.field, &rc.field_format);
    if (c.visible) {
      rc.x = x;
      x += c.width * 10.0;
    }
    columns_.push_back(std::move(rc));
  }
  grid_right_ = x;

  groups_.clear();
  for (const Group& g : report_.detail_.groups) {
    RunGroup rg;
    // A key name the rows lack is kept as a negative index, which key_differs skips.
    for (const std::string& name : split_names(g.by)) rg.key_columns.push_back(data_index_of_field(name, nullptr));
    groups_.push_back(std::move(rg));
  }
}

// A declared field hides a result column of the same name: its entry is returned even when
// negative, with no second search. format is written only for a declared field, so callers start
// with an empty string.
int Runner::data_index_of_field(std::string_view name, std::string* format) const {
  const auto& fields = report_.detail_.fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (same_name(fields[i].name, name)) {
      if (format) *format = fields[i].format;
      return i < report_.field_columns_.size() ? report_.field_columns_[i] : -1;
    }
  }
  return data_->column_index(name);
}

// No value means no current row or no such column. A null cell is still a value, so lookup does
// not go on to the other source for it.
std::optional<Value> Runner::detail_value(std::string_view name, std::string* format) const {
  const int row = report_.current_;
  if (row < 0 || row >= data_->row_count()) return std::nullopt;
  const int col = data_index_of_field(name, format);
  if (col < 0) return std::nullopt;
  return data_->value(row, col);
}

// Reads the first row only; further rows of the record set are not used.
std::optional<Value> Runner::record_value(std::string_view name) const {
  if (record_.empty()) return std::nullopt;
  const int col = record_.column_index(name);
  if (col < 0) return std::nullopt;
  return record_.value(0, col);
}

// In the report and page bands the report's own record wins over the current detail row; in group
// and content bands it is the other way round. The other source is tried only when the first lacks
// the name. A value taken from the record set brings no field format.
std::optional<Value> Runner::lookup(std::string_view name, std::string* format) const {
  if (prefer_record_) {
    if (auto v = record_value(name)) return v;
    return detail_value(name, format);
  }
  if (auto v = detail_value(name, format)) return v;
  return record_value(name);
}

// Replaces each [#name#] or [#name:format#]: "No. [#id:000#]" looks up id and formats it with 000.
// Page variables are tried first, then parameters, then fields; an unknown name leaves nothing
// behind. page_vars is only ever set, so the caller clears it beforehand.
QString Runner::expand(const std::string& text, bool* page_vars) const {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find("[#", i);
    if (open == std::string::npos) break;
    const std::size_t close = text.find("#]", open + 2);
    // An opening mark without its closing one is ordinary text: the rest, from i on, is copied
    // unchanged after the loop.
    if (close == std::string::npos) break;
    out.append(text, i, open - i);
    std::string name = text.substr(open + 2, close - open - 2);
    std::string format;
    if (const auto colon = name.find(':'); colon != std::string::npos) {
      format = name.substr(colon + 1);
      name.resize(colon);
    }
    if (is_page_number(name)) {
      // The page is not known until the block is placed, so a one-character mark goes in here and
      // Flow::put swaps it for the number.
      out += QString(QChar(kPageNumberMark)).toStdString();
      *page_vars = true;
    } else if (is_page_count(name)) {
      out += QString(QChar(kPageCountMark)).toStdString();
      *page_vars = true;
    } else if (report_.has_parameter(name)) {
      const std::string v = report_.parameter(name);
      out += format.empty() ? v : format_value(Value::text(v), format);
    } else {
      std::string field_format;
      if (const auto v = lookup(name, &field_format))
        out += format_value(*v, format.empty() ? field_format : format);
    }
    i = close + 2;
  }
  out.append(text, i, std::string::npos);
  return qs(out);
}

// The font nearest to the control wins: its own, then the band's, then the section's.
FontSpec Runner::font_for(const Control& c, const Band& band, const FontSpec& section) const {
  if (c.font) return *c.font;
  if (band.font) return *band.font;
  return section;
}

// A summary may name a grid column or a field. The grid column comes first; when it has no data
// behind it, the same name is tried as a field.
int Runner::sum_index(const std::string& column) const {
  int col = -1;
  for (const RunColumn& rc : columns_)
    if (same_name(rc.column.name, column)) {
      col = rc.data_index;
      break;
    }
  if (col < 0) col = data_index_of_field(column, nullptr);
  return col;
}

// Adds the rows from begin up to but not including end, cut to the rows there are. An unknown
// column totals 0; summary_text decides whether that is shown.
double Runner::sum(const std::string& column, int begin, int end) const {
  const int col = sum_index(column);
  if (col < 0) return 0.0;
  double total = 0.0;
  for (int r = std::max(0, begin); r < end && r < data_->row_count(); ++r) total += data_->number(r, col);
  return total;
}

// The text of a total over a range of rows. Its format is the control's own, else the grid
// column's, else that of the field behind the column.
std::string Runner::summary_text(const Control& c, const Range& range) const {
  if (c.count) {
    // A count is a number of records: its column's format is not its own.
    const int rows = data_->row_count();
    // Clamped like sum: the range 2 to 5 counts 3 records, or 2 when there are only 4 rows, and
    // never less than 0.
    return format_number(std::max(0, std::min(range.end, rows) - std::max(0, range.begin)), c.format);
  }
  std::string format = c.format;
  if (format.empty()) {
    for (const RunColumn& rc : columns_)
      if (same_name(rc.column.name, c.sum_column)) {
        format = rc.column.format.empty() ? rc.field_format : rc.column.format;
        break;
      }
  }
  // A column the rows lack has no total, as its cells are blank (rows of no
  // query at all still total 0).
  if (data_->column_count() > 0 && sum_index(c.sum_column) < 0) return {};
  return format_number(sum(c.sum_column, range.begin, range.end), format);
}

// Returns a pointer into columns_, good until the next fetch rebuilds it. Null covers both an
// unknown and a hidden column; add_control tells the two apart itself.
const Runner::RunColumn* Runner::visible_column(std::string_view name) const {
  for (const RunColumn& rc : columns_)
    if (rc.column.visible && same_name(rc.column.name, name)) return &rc;
  return nullptr;
}

void Runner::add_text(Block& b, Flow& flow, const Control& c, const FontSpec& font, QString text, double x,
                      double y, double w) const {
  // The border goes in before the text and does not depend on it: a box with an empty text still
  // draws its frame.
  if (c.border) {
    Item r;
    r.kind = Item::Rect;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = c.height * 10.0;
    r.pen = c.line_width;
    b.items.push_back(r);
  }
  if (text.isEmpty()) return;
  Item t;
  t.kind = Item::Text;
  // A border moves the text in by 1 mm on both sides: a 20 mm box leaves 18 mm of text, starting 1
  // mm to the right.
  const double pad = c.border ? 1.0 : 0.0;
  t.x = x + pad;
  t.y = y;
  t.w = std::max(0.0, w - 2 * pad);
  t.h = c.height * 10.0;
  t.text = std::move(text);
  t.font = flow.font_index(font);
  t.text_align = c.text_align;
  t.wrap = c.wrap;
  // Taken from the finished text, whichever kind of control it came from. Flow::put replaces marks
  // only in items flagged here.
  t.page_vars = t.text.contains(QChar(kPageNumberMark)) || t.text.contains(QChar(kPageCountMark));
  b.items.push_back(std::move(t));
}

void Runner::add_control(Block& b, Flow& flow, const Control& c, const Band& band, const FontSpec& section,
                         const Range& range, double y0) const {
  if (measure_only_) return;  // the counting pass needs the heights only
  const double x = x_origin_ + c.left * 10.0;
  // y0 is the band position, in cm, at which this block starts: a control at 3.5 with y0 3 lands 5
  // mm down. One that lies above y0, beside a sub-report, is moved to the top edge.
  const double y = std::max(0.0, c.top - y0) * 10.0;
  const double w = c.width * 10.0;
  switch (c.kind) {
    case ControlKind::StaticBox:
      add_text(b, flow, c, font_for(c, band, section), qs(c.text), x, y, w);
      break;
    case ControlKind::MemoBox: {
      bool page_vars = false;
      add_text(b, flow, c, font_for(c, band, section), expand(c.text, &page_vars), x, y, w);
      break;
    }
    case ControlKind::FieldBox: {
      std::string field_format;
      const auto v = lookup(c.field, &field_format);
      const std::string s = v ? format_value(*v, c.format.empty() ? field_format : c.format) : std::string();
      add_text(b, flow, c, font_for(c, band, section), qs(s), x, y, w);
      break;
    }
    case ControlKind::SummaryBox: {
      // A total tied to a visible column takes that column's place and width, so it follows when
      // columns before it are hidden. A name that fits no column at all leaves the box where it
      // was drawn.
      double bx = x, bw = w;
      if (!c.align_column.empty()) {
        if (const RunColumn* rc = visible_column(c.align_column)) {
          bx = x_origin_ + rc->x;
          bw = rc->column.width * 10.0;
        } else if (std::any_of(columns_.begin(), columns_.end(),
                               [&](const RunColumn& k) { return same_name(k.column.name, c.align_column); })) {
          // Its column is hidden: the total goes with it (as in the grid),
          // rather than printing at the box's own place under another column.
          break;
        }
      }
      // Position, width, font and text are passed to add_text separately, so this control carries
      // only the box's height, border, line and alignment.
      Control placed = Control();
      placed.kind = c.kind;
      placed.height = c.height;
      placed.border = c.border;
      placed.line_width = c.line_width;
      placed.text_align = c.text_align;
      add_text(b, flow, placed, font_for(c, band, section), qs(summary_text(c, range)), bx, y, bw);
      break;
    }
    case ControlKind::Line:
    case ControlKind::Rect: {
      Item shape;
      shape.kind = c.kind == ControlKind::Line ? Item::Line : Item::Rect;
      shape.x = x;
      shape.y = y;
      shape.w = w;
      shape.h = c.height * 10.0;
      shape.pen = c.line_width;
      b.items.push_back(shape);
      break;
    }
    case ControlKind::SubReport:
      break;  // laid out by emit_band
  }
}

void Runner::emit_band(Band& band, Flow& flow, const FontSpec& section, const Range& range) {
  if (!band.visible || band.height <= 0) return;
  // Sub-reports split the band: the controls above one, its rows, then the
  // rest of the band.
  std::vector<int> subs;
  // Only sub-report controls with a report attached split the band. They are sorted by top because
  // the segments are laid out downwards, whatever order the controls were added in.
  for (int i = 0; i < band.control_count(); ++i)
    if (band.control_at(i)->kind == ControlKind::SubReport && band.control_at(i)->report) subs.push_back(i);
  std::sort(subs.begin(), subs.end(),
            [&](int a, int b) { return band.control_at(a)->top < band.control_at(b)->top; });

  // Controls above the first sub-report print before it; the others print
  // after the sub-report they start at or below, keeping their distance to
  // its bottom.
  // A segment without height is still placed when it has controls, whatever
  // they show, so the pages break alike in the counting pass.
  auto segment = [&](double from_top, double origin, double to, bool last) {
    // Example: a band 10 cm high with a sub-report at 3, 2 cm high. The first segment is 30 mm
    // with the controls above 3; then come the sub-report's rows; the last segment starts at
    // origin 5 and is 50 mm, where a control at 6 sits 10 mm down. Two sub-reports at the same top
    // would give a negative height between them, hence the max.
    Block b;
    b.height = std::max(0.0, ((last ? band.height : to) - origin) * 10.0);
    bool any = false;
    for (int i = 0; i < band.control_count(); ++i) {
      const Control* c = band.control_at(i);
      if (c->kind == ControlKind::SubReport) continue;
      // Both tests use the same tolerance, so a control level with a sub-report goes into the
      // segment after it and is not printed twice.
      if (c->top < from_top - 1e-9 || (!last && c->top >= to - 1e-9)) continue;
      any = true;
      add_control(b, flow, *c, band, section, range, origin);
    }
    if (b.height > 0 || any) flow.place(std::move(b));
  };
  double from_top = 0, origin = 0;
  for (int index : subs) {
    Control* sub = band.control_at(index);
    if (!sub || !sub->report) continue;
    segment(from_top, origin, sub->top, false);
    Report& child = *sub->report;
    // Set before the child runs, so that an error in its query can be passed up to the root
    // report.
    child.parent_ = &report_;
    // The child gets a runner of its own but writes into the same flow: its rows break pages with
    // this report's headers and footers. Its query is run each time the band prints. The counting
    // mode is passed on so that the child raises no events then either.
    Runner inner(child, x_origin_ + sub->left * 10.0);
    inner.measure_only_ = measure_only_;
    inner.run_into(flow);
    // The following controls are chosen by the sub-report's top but measured from its bottom,
    // which keeps their distance to the rows just printed.
    from_top = sub->top;
    origin = sub->top + sub->height;
  }
  segment(from_top, origin, band.height, true);
}

// A block of height 0 means there are no titles, and callers test for that before placing it. The
// counting pass gets the true height without items, so its pages break in the same places.
Block Runner::title_block(Flow& flow) const {
  Block b;
  const DetailGrid& d = report_.detail_;
  if (!d.show_title || d.title_height <= 0 || grid_right_ <= d.left * 10.0) return b;
  b.height = d.title_height * 10.0;
  if (measure_only_) return b;
  // The title font, else the grid's, else the report's. Bold is added only to a borrowed font; a
  // title font of its own is used as it stands.
  FontSpec font = d.title_font.value_or(d.font.value_or(report_.font_));
  if (!d.title_font) font.bold = true;
  const int f = flow.font_index(font);
  for (const RunColumn& rc : columns_) {
    if (!rc.column.visible) continue;
    Item t;
    t.x = x_origin_ + rc.x + 1.0;
    t.w = std::max(0.0, rc.column.width * 10.0 - 2.0);
    t.h = b.height;
    t.text = qs(rc.column.title);
    t.font = f;
    t.text_align = align::kMiddleCenter;
    b.items.push_back(std::move(t));
  }
  if (d.grid_lines) add_grid_lines(b);
  return b;
}

// Lines are relative to the block: top, bottom, left edge, and the right edge of each visible
// column. It needs b.height to be set already.
void Runner::add_grid_lines(Block& b) const {
  const double left = x_origin_ + report_.detail_.left * 10.0, right = x_origin_ + grid_right_;
  auto line = [&](double x, double y, double w, double h) {
    Item l;
    l.kind = Item::Line;
    l.x = x;
    l.y = y;
    l.w = w;
    l.h = h;
    l.pen = 0.5;
    b.items.push_back(l);
  };
  line(left, 0, right - left, 0);
  line(left, b.height, right - left, 0);
  line(left, 0, 0, b.height);
  for (const RunColumn& rc : columns_)
    if (rc.column.visible) line(x_origin_ + rc.x + rc.column.width * 10.0, 0, 0, b.height);
}

// Lays out the row report_.current_ points at, so records must set that first. A grid without
// visible width gives height 0, and no row is placed.
Block Runner::row_block(Flow& flow) const {
  Block b;
  const DetailGrid& d = report_.detail_;
  if (grid_right_ <= d.left * 10.0) return b;
  b.height = d.row_height * 10.0;
  if (measure_only_) return b;
  const int f = flow.font_index(d.font.value_or(report_.font_));
  const int row = report_.current_;
  for (const RunColumn& rc : columns_) {
    // Hidden columns and columns without data make no item; the column x values from fetch already
    // keep the others in place.
    if (!rc.column.visible || rc.data_index < 0) continue;
    const Value v = data_->value(row, rc.data_index);
    if (v.is_null()) continue;
    if (v.is_null()) continue;
    Item t;
    t.x = x_origin_ + rc.x + 1.0;
    t.w = std::max(0.0, rc.column.width * 10.0 - 2.0);
    t.h = b.height;
    t.text = qs(format_value(v, rc.column.format.empty() ? rc.field_format : rc.column.format));
    t.font = f;
    t.text_align = rc.column.text_align;
    if (!t.text.isEmpty()) b.items.push_back(std::move(t));
  }
  if (d.grid_lines) add_grid_lines(b);
  return b;
}

// Compares two rows on the keys of group g alone. Keys the rows lack are skipped, so a group with
// no usable key never breaks by itself, only along with an outer group.
bool Runner::key_differs(int g, int a, int b) const {
  for (int col : groups_[static_cast<std::size_t>(g)].key_columns) {
    if (col < 0) continue;
    if (!data_->same_value(a, b, col)) return true;
  }
  return false;
}

// First row after begin at which group g or a group around it changes, or the row count.
// Neighbours are compared and nothing is sorted: with keys A, A, B, A the groups are rows 0-1, 2
// and 3, so A appears twice. The header needs this end for its totals before the rows have been
// laid out.
int Runner::group_end(int g, int begin) const {
  const int n = data_->row_count();
  for (int j = begin + 1; j < n; ++j)
    for (int k = 0; k <= g; ++k)
      if (key_differs(k, j - 1, j)) return j;
  return n;
}

// Sends a group's header or footer to the pages when there is a flow, otherwise to the grid rows.
// The group is looked up in the report itself, and one that is no longer there prints nothing.
void Runner::group_band(int g, bool header, Flow* flow, DisplayData* display, const Range& range) {
  Group* group = report_.detail_.group(g);
  if (!group) return;
  Band& band = header ? group->header : group->footer;
  const FontSpec section = report_.detail_.font.value_or(report_.font_);
  if (flow) {
    emit_band(band, *flow, section, range);
    return;
  }
  band_row(band, header ? DisplayRow::GroupHeader : DisplayRow::GroupFooter, display, range);
}

// Turns a band into one grid row. Totals go straight into their column's cell; labels are only
// noted with their home column, and place_labels puts them into cells later. A band that yields no
// text adds no row.
void Runner::band_row(Band& band, DisplayRow::Kind kind, DisplayData* display, const Range& range) {
  if (!band.visible || band.height <= 0) return;
  DisplayRow row;
  row.kind = kind;
  row.texts = std::make_unique<DisplayRow::Texts>();
  DisplayRow::Texts& t = *row.texts;
  t.cells.assign(columns_.size(), QString());
  t.cell_aligns.assign(columns_.size(), 0);
  bool any = false;
  // A label belongs to the column it was drawn over with every column shown,
  // so hiding a column moves no label onto another one's total.
  std::vector<double> full_x;
  full_x.reserve(columns_.size());
  // Hidden columns count here, unlike in fetch. With left 0 and widths of 2, 3 and 4 cm the starts
  // are 0, 20 and 50 mm, and a label at 2.5 cm belongs to the second column whether or not that is
  // shown.
  double x_all = report_.detail_.left * 10.0;
  for (const RunColumn& rc : columns_) {
    full_x.push_back(x_all);
    x_all += rc.column.width * 10.0;
  }
  for (int i = 0; i < band.control_count(); ++i) {
    const Control& c = *band.control_at(i);
    if (c.kind == ControlKind::SummaryBox) {
      // A total without an align column goes under the column it sums. Without a matching column
      // it is left out, as the grid has no free positions.
      const std::string& under = c.align_column.empty() ? c.sum_column : c.align_column;
      int target = -1;
      for (std::size_t k = 0; k < columns_.size(); ++k)
        if (same_name(columns_[k].column.name, under)) target = static_cast<int>(k);
      const QString text = qs(summary_text(c, range));
      if (target < 0 || text.isEmpty()) continue;
      QString& cell = t.cells[static_cast<std::size_t>(target)];
      // Several totals under one column share the cell, parted by a space; the alignment of the
      // last one holds.
      cell = cell.isEmpty() ? text : cell + ' ' + text;
      t.cell_aligns[static_cast<std::size_t>(target)] = c.text_align;
      any = true;
    } else if (c.kind == ControlKind::StaticBox || c.kind == ControlKind::MemoBox ||
               c.kind == ControlKind::FieldBox) {
      const double x = c.left * 10.0;
      int home = -1;
      // The later column wins at a shared edge, where the tolerance lets both match. A label
      // outside all columns keeps home -1 and is dropped below.
      for (std::size_t k = 0; k < columns_.size(); ++k)
        if (x >= full_x[k] - 1e-6 && x < full_x[k] + columns_[k].column.width * 10.0) home = static_cast<int>(k);
      QString text;
      if (c.kind == ControlKind::StaticBox) {
        text = qs(c.text);
      } else if (c.kind == ControlKind::MemoBox) {
        bool page_vars = false;
        text = expand(c.text, &page_vars);
        // Grid rows belong to no page, so the marks have nothing to become and are taken out.
        text.remove(QChar(kPageNumberMark)).remove(QChar(kPageCountMark));
      } else {
        std::string field_format;
        if (const auto v = lookup(c.field, &field_format))
          text = qs(format_value(*v, c.format.empty() ? field_format : c.format));
      }
      if (home < 0 || text.isEmpty()) continue;
      t.labels.push_back({home, text, c.text_align});
      any = true;
    }
  }
  if (any) display->rows.push_back(std::move(row));
}

// Walks the rows once and raises the group bands between them. Either flow or display is given,
// never both: run_into and lay_out_pages pass a flow, run_display the grid data.
void Runner::records(Flow* flow, DisplayData* display) {
  const int n = data_->row_count();
  const int groups = static_cast<int>(groups_.size());
  std::vector<int> begins(static_cast<std::size_t>(groups), 0);
  const FontSpec detail_font = report_.detail_.font.value_or(report_.font_);

  for (int i = 0; i < n; ++i) {
    // level is the outermost group that changes at this row, -1 for none. The first row opens
    // every group. With two groups, a change of the inner key gives level 1 and closes and opens
    // just that one; a change of the outer key gives 0 and restarts both.
    int level = i == 0 ? 0 : -1;
    if (i > 0) {
      for (int g = 0; g < groups && level < 0; ++g)
        if (key_differs(g, i - 1, i)) level = g;
      if (level >= 0) {
        // Footers belong to the row that ended the group, so the current row steps back while they
        // print. They close from the inside out; the headers below open from the outside in.
        report_.current_ = i - 1;
        for (int g = groups - 1; g >= level; --g) group_band(g, false, flow, display, {begins[g], i});
      }
      report_.current_ = i;
      // Raised after the old group's footers and before the new headers and the row itself, so
      // values a handler sets appear from this record on. The event for row 0 comes from
      // start_run.
      fire_record();
    }
    if (level >= 0) {
      for (int g = level; g < groups; ++g) {
        begins[g] = i;
        group_band(g, true, flow, display, {i, group_end(g, i)});
      }
    }
    if (flow) {
      Block row = row_block(*flow);
      if (row.height > 0) flow->place(std::move(row));
      // The content band follows each row, and a total in it covers that one record.
      emit_band(report_.detail_.content, *flow, detail_font, {i, i + 1});
    } else {
      // Its cells are made when the viewer shows them (DisplayData::cell).
      DisplayRow row;
      row.kind = DisplayRow::Record;
      row.record = i;
      display->rows.push_back(std::move(row));
    }
  }
  // Closes the groups still open after the last row. Without rows no group was opened, so no group
  // band prints.
  if (n > 0) {
    report_.current_ = n - 1;
    for (int g = groups - 1; g >= 0; --g) group_band(g, false, flow, display, {begins[g], n});
  }
}

// The counting pass lays out the same rows but stays silent, so handlers are not called twice for
// a record.
void Runner::fire_record() {
  if (!measure_only_) report_.fire_fetch_record();
}

// running_ goes up before any event is raised: a handler that asks for this same report again
// finds it busy and is turned away. An error from the counting pass is kept when its rows are
// reused, as no query runs again to report it. The first record's event comes before the report
// header, which can then show what the handler sets.
void Runner::start_run() {
  report_.running_ = true;
  if (!reuse_data_) report_.query_error_.clear();
  fetch();
  report_.current_ = data_->empty() ? -1 : 0;
  if (report_.current_ == 0) fire_record();
}

void Runner::end_run() { report_.running_ = false; }

// Runs a sub-report into its parent's flow; its own page header and footer play no part. A report
// already running is passed over, which also stops one that contains itself.
void Runner::run_into(Flow& flow) {
  if (report_.running_) return;
  start_run();
  const Range all{0, data_->row_count()};
  prefer_record_ = true;
  emit_band(report_.report_header_, flow, report_.font_, all);
  prefer_record_ = false;
  Block titles = title_block(flow);
  if (titles.height > 0) flow.place(std::move(titles));
  records(&flow, nullptr);
  prefer_record_ = true;
  emit_band(report_.report_footer_, flow, report_.font_, all);
  prefer_record_ = false;
  end_run();
}

// Looks for the page count in memo boxes, the only texts expand works on, and in sub-reports,
// reading the marks as expand does. Hidden bands are searched too; a needless hit costs only an
// extra counting pass.
bool Runner::uses_page_count(Report& r) {
  auto in_text = [](const std::string& t) {
    for (std::size_t open = t.find("[#"); open != std::string::npos; open = t.find("[#", open + 2)) {
      const std::size_t close = t.find("#]", open + 2);
      if (close == std::string::npos) return false;
      std::string name = t.substr(open + 2, close - open - 2);
      if (const auto colon = name.find(':'); colon != std::string::npos) name.resize(colon);
      if (is_page_count(name)) return true;
    }
    return false;
  };
  // Declared ahead because the two lambdas call each other: a band may hold a sub-report, whose
  // bands are searched in turn.
  std::function<bool(Report&)> report_uses;
  auto band_uses = [&](Band& band) {
    for (int i = 0; i < band.control_count(); ++i) {
      Control* c = band.control_at(i);
      if (c->kind == ControlKind::MemoBox && in_text(c->text)) return true;
      if (c->kind == ControlKind::SubReport && c->report && report_uses(*c->report)) return true;
    }
    return false;
  };
  report_uses = [&](Report& rep) {
    for (Band* band : {&rep.report_header_, &rep.page_header_, &rep.page_footer_, &rep.report_footer_,
                       &rep.detail_.content})
      if (band_uses(*band)) return true;
    for (Group& g : rep.detail_.groups)
      if (band_uses(g.header) || band_uses(g.footer)) return true;
    return false;
  };
  return report_uses(r);
}

// Without a sink one pass is enough, as finish fills in the count at the end. With a sink, pages
// leave before the total is known, so a report that shows it is laid out twice, the first time for
// its height alone.
void Runner::run_pages(Document& document, const PageSink& sink) {
  int count = 0;
  if (sink && !report_.running_ && uses_page_count(report_)) {
    // Count the pages without keeping them, so each page of the real pass
    // can go to the sink as soon as it is done.
    Document counted;
    measure_only_ = true;
    lay_out_pages(counted, {}, 0);
    measure_only_ = false;
    count = static_cast<int>(counted.pages.size());
    // Set only after the counting pass, so that pass reads the rows and the second uses the very
    // same ones. It is cleared again at the end, and the next run reads anew.
    reuse_data_ = true;
  }
  lay_out_pages(document, sink, count);
  reuse_data_ = false;
}

// Sets up the flow's callbacks, then runs the bands in order. known_page_count 0 means unknown and
// leaves the count to finish.
void Runner::lay_out_pages(Document& document, const PageSink& sink, int known_page_count) {
  document = Document();
  document.setup = report_.page_;
  if (report_.running_) {
    // A report asked for while it is running yields one empty page, which the sink receives too.
    document.pages.emplace_back();
    if (sink) sink(document, 0);
    return;
  }
  PageFlow flow(document);
  flow.known_page_count = known_page_count;
  if (sink) flow.page_done = [&](int page) { sink(document, page); };
  x_origin_ = report_.page_.margin_left * 10.0;
  bool in_detail = false;

  // Page footers show the state of the page's last placed content.
  std::vector<Report::Parameter> footer_params = report_.parameters_;
  // The version number spares copying all parameters after every block: they are copied only when
  // it has moved on.
  int footer_version = report_.parameters_version_;
  int footer_record = -1;
  // When row 21 does not fit, its event has already changed the parameters and the current record,
  // yet the page being closed ends with row 20. What is noted here lets its footer show row 20.
  flow.on_placed = [&] {
    footer_record = report_.current_;
    if (footer_version != report_.parameters_version_) {
      footer_params = report_.parameters_;
      footer_version = report_.parameters_version_;
    }
  };
  const FontSpec report_font = report_.font_;
  // Builds a page header or footer as a single block, or none when the band is hidden. Totals in
  // it cover all rows, not the page's. Sub-reports are left out: this runs from inside a page
  // break and must not place anything in the flow itself.
  auto furniture = [&](Band& band) {
    std::vector<Block> blocks;
    if (!band.visible || band.height <= 0) return blocks;
    Block b;
    b.height = band.height * 10.0;
    const Range all{0, data_->row_count()};
    for (int i = 0; i < band.control_count(); ++i) {
      const Control* c = band.control_at(i);
      if (c->kind != ControlKind::SubReport) add_control(b, flow, *c, band, report_font, all, 0);
    }
    blocks.push_back(std::move(b));
    return blocks;
  };
  // Has to be set before the first block is placed, because body_bottom depends on it for every
  // fit test.
  flow.footer_height = report_.page_footer_.visible ? report_.page_footer_.height * 10.0 : 0.0;
  flow.page_start = [&] {
    prefer_record_ = true;
    std::vector<Block> blocks = furniture(report_.page_header_);
    prefer_record_ = false;
    // Repeats the column titles under the page header, but only while rows are being printed.
    if (in_detail) {
      Block t = title_block(flow);
      if (t.height > 0) blocks.push_back(std::move(t));
    }
    return blocks;
  };
  flow.page_end = [&] {
    // Swapped in for the footer and swapped back below, so the handlers' latest values return
    // untouched and the noted copy is ready for the next page. The current record is put back the
    // same way.
    std::swap(footer_params, report_.parameters_);
    const int record = report_.current_;
    if (footer_record >= 0) report_.current_ = footer_record;
    prefer_record_ = true;
    std::vector<Block> blocks = furniture(report_.page_footer_);
    prefer_record_ = false;
    report_.current_ = record;
    std::swap(footer_params, report_.parameters_);
    return blocks;
  };

  // Must come before anything is placed: the page callbacks read data_ and the columns that fetch
  // prepares, and the first page starts with the first block.
  start_run();
  const Range all{0, data_->row_count()};
  prefer_record_ = true;
  emit_band(report_.report_header_, flow, report_font, all);
  prefer_record_ = false;
  Block titles = title_block(flow);
  if (titles.height > 0) {
    flow.place_furniture(std::move(titles));
    // Set after the first titles are down; if placing them starts a page, that page does not get
    // them twice. It is cleared before the report footer, so a page begun by the footer has no
    // titles.
    in_detail = true;
  }
  records(&flow, nullptr);
  in_detail = false;
  prefer_record_ = true;
  emit_band(report_.report_footer_, flow, report_font, all);
  prefer_record_ = false;
  // Prints the last footer and hands over the last page while the rows and the report's state are
  // still those of the run.
  flow.finish();
  end_run();
}

// Fills the viewer's data: a header picture, the grid rows, and the report footer either as a last
// grid row or as a picture below. A report already running gives only the page setup.
void Runner::run_display(DisplayData& out) {
  out = DisplayData();
  out.header.setup = report_.page_;
  out.footer.setup = report_.page_;
  if (report_.running_) return;
  start_run();
  // The table is shared, not copied. Record rows hold just their row number, and DisplayData::cell
  // formats from this table on demand.
  out.table = detail_;
  for (const RunColumn& rc : columns_) {
    out.titles.push_back(qs(rc.column.title));
    out.aligns.push_back(rc.column.text_align);
    // These lists run parallel to all columns, hidden ones included, so a column number means the
    // same in every list and in the cells of the text rows.
    out.cell_columns.push_back(rc.data_index);
    out.cell_formats.push_back(rc.column.format.empty() ? rc.field_format : rc.column.format);
  }
  out.rows.reserve(static_cast<std::size_t>(data_->row_count()) + 1);
  const Range all{0, data_->row_count()};
  // Page margins do not apply in the viewer, so positions start at the left edge.
  x_origin_ = 0;
  {
    ContinuousFlow header(out.header);
    prefer_record_ = true;
    emit_band(report_.report_header_, header, report_.font_, all);
    prefer_record_ = false;
    header.finish();
    out.header_height_mm = header.height();
  }
  records(nullptr, &out);
  // A report footer with totals is the grid's last row, each total under
  // its column (a page of its own below the grid would not follow the
  // grid's columns); any other report footer shows below the grid.
  const Band& report_footer = report_.report_footer_;
  const bool totals = std::any_of(report_footer.controls().begin(), report_footer.controls().end(),
                                  [](const auto& c) { return c->kind == ControlKind::SummaryBox; });
  if (totals) {
    // Without rows (no query, or one that failed) the grid stays empty.
    if (!data_->empty()) {
      prefer_record_ = true;
      band_row(report_.report_footer_, DisplayRow::ReportFooter, &out, all);
      prefer_record_ = false;
    }
  } else {
    ContinuousFlow footer(out.footer);
    prefer_record_ = true;
    emit_band(report_.report_footer_, footer, report_.font_, all);
    prefer_record_ = false;
    footer.finish();
    out.footer_height_mm = footer.height();
  }
  std::vector<bool> hidden;
  for (const RunColumn& rc : columns_) hidden.push_back(!rc.column.visible);
  // Comes after the last text row has been added, since it goes over all rows at once.
  place_labels(out, hidden);
  end_run();
}

// ---------------------------------------------------------- display data ----

QString DisplayData::cell(int row, int column) const {
  // A position outside the rows gives an empty text, not an error.
  if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0) return {};
  const DisplayRow& r = rows[static_cast<std::size_t>(row)];
  const auto c = static_cast<std::size_t>(column);
  if (r.kind != DisplayRow::Record) {
    if (!r.texts) return {};
    const DisplayRow::Texts& t = *r.texts;
    // A total goes before a label. place_labels puts labels only into cells without a total, so
    // none is covered.
    if (c < t.cells.size() && !t.cells[c].isEmpty()) return t.cells[c];
    return c < t.label_cells.size() ? t.label_cells[c] : QString();
  }
  // Covers a column without data as well as a row number the table does not have; both show blank.
  if (!table || c >= cell_columns.size() || cell_columns[c] < 0 || r.record < 0 || r.record >= table->row_count())
    return {};
  return qs(format_value(table->value(r.record, cell_columns[c]), cell_formats[c]));
}

// The alignment follows whichever text cell() shows, the total first and then the label. A stored
// 0 means none was set, and the column's own alignment is used.
int DisplayData::cell_align(int row, int column) const {
  const int fallback = column >= 0 && column < static_cast<int>(aligns.size()) ? aligns[static_cast<std::size_t>(column)]
                                                                               : align::kMiddleLeft;
  if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0) return fallback;
  const DisplayRow& r = rows[static_cast<std::size_t>(row)];
  const auto c = static_cast<std::size_t>(column);
  if (r.kind == DisplayRow::Record || !r.texts) return fallback;
  const DisplayRow::Texts& t = *r.texts;
  if (c < t.cells.size() && !t.cells[c].isEmpty())
    return c < t.cell_aligns.size() && t.cell_aligns[c] ? t.cell_aligns[c] : fallback;
  if (c < t.label_cells.size() && !t.label_cells[c].isEmpty())
    return c < t.label_aligns.size() && t.label_aligns[c] ? t.label_aligns[c] : fallback;
  return fallback;
}

// Works out the label cells anew from the noted labels and the given hidden columns. Nothing from
// an earlier call is kept, so it can be repeated whenever columns are hidden or shown.
void place_labels(DisplayData& data, const std::vector<bool>& hidden) {
  for (DisplayRow& row : data.rows) {
    if (row.kind == DisplayRow::Record || !row.texts) continue;
    DisplayRow::Texts& t = *row.texts;
    const int n = static_cast<int>(t.cells.size());
    const auto at = [](int k) { return static_cast<std::size_t>(k); };
    t.label_cells.assign(at(n), QString());
    t.label_aligns.assign(at(n), 0);
    // A column beyond the end of hidden counts as shown.
    auto shown = [&](int k) { return k >= 0 && k < n && !(k < static_cast<int>(hidden.size()) && hidden[at(k)]); };
    // The column whose labels a cell holds (-1: none).
    std::vector<int> owner(at(n), -1);
    auto put = [&](int k, const DisplayRow::Label& label) {
      QString& cell = t.label_cells[at(k)];
      cell = cell.isEmpty() ? label.text : cell + ' ' + label.text;
      // The first label in a cell sets its alignment; later ones are added after a space.
      if (!t.label_aligns[at(k)]) t.label_aligns[at(k)] = label.align;
      owner[at(k)] = label.column;
    };
    // First every label that can stay in its own column, then the others
    // into the nearest cell that holds nothing (or their fellows).
    std::vector<bool> placed(t.labels.size(), false);
    for (std::size_t i = 0; i < t.labels.size(); ++i) {
      const DisplayRow::Label& label = t.labels[i];
      if (shown(label.column) && t.cells[at(label.column)].isEmpty()) {
        put(label.column, label);
        placed[i] = true;
      }
    }
    // A cell may take a label if it is shown, has no total, and is empty or already holds labels
    // of the same home column. Labels from different columns are thus never mixed.
    auto takes = [&](int k, int home) {
      return shown(k) && t.cells[at(k)].isEmpty() && (owner[at(k)] < 0 || owner[at(k)] == home);
    };
    for (std::size_t i = 0; i < t.labels.size(); ++i) {
      if (placed[i]) continue;
      const DisplayRow::Label& label = t.labels[i];
      int target = -1;
      // Searches to the right first, then to the left. With four columns, a label at home in
      // hidden column 1 and a total in column 2, it goes to column 3; if that is hidden as well,
      // to column 0. When no cell takes it, the label is not shown.
      for (int k = label.column + 1; k < n && target < 0; ++k)
        if (takes(k, label.column)) target = k;
      for (int k = label.column - 1; k >= 0 && target < 0; --k)
        if (takes(k, label.column)) target = k;
      if (target >= 0) put(target, label);
    }
  }
}

}  // namespace report
