// Reading a template: JSON text in a .grf file (the format is described in
// station_files/票据/模板格式.txt). A value of the wrong kind, an unknown
// control type or a broken file fails the whole load with a message naming
// the place, so a station editing its layout sees at once what is wrong.
#include "platform/report/report.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>

namespace report {

namespace {
// Turns the JSON text of a template into the fields of a Report. Report::load reads a file and
// hands its bytes to load_from_text, which parses them, checks the format mark and runs one
// TemplateReader over the root object. The reader walks down through bands, controls and
// sub-reports, each method taking the dotted path of its place for messages. All of them share one
// error text: a value reader that fails notes it and returns a fallback, and the failure ends the
// load at the next check. A load that fails while reading leaves a cleared report with its reason
// in load_error_.
constexpr const char* kFormat = "station-report/1";
constexpr double kMaxLength = 500.0;  // cm: no page, band or box is larger
// The root is read at depth 0 and each sub-report one deeper, so depth 4 is still read and depth 5
// is refused. This bounds the recursion of read_report through read_control.
constexpr int kMaxDepth = 4;          // sub-reports inside sub-reports
}  // namespace

// One reader serves one load. It writes straight into the report it is given, so a failed read
// leaves that report half filled and the caller has to clear it.
class TemplateReader {
 public:
  // Empty as long as nothing has failed. Once set it keeps its first text, and known() then
  // refuses every further object.
  std::string error;

  // Reads the root and, called again from read_control, every sub-report. The page and the fonts
  // come before the bands because r.font_ is the base each band and the detail grid inherit. The
  // "format" key is accepted at any depth, but its value is compared only for the root, in
  // load_from_text.
  bool read_report(const QJsonObject& o, Report& r, const std::string& where, int depth) {
    if (depth > kMaxDepth) return fail(where, "sub-reports nested too deep");
    if (!known(o, where, {"format", "page", "font", "parameters", "record", "report_header",
                          "page_header", "page_footer", "report_footer", "detail", "comment"}))
      return false;
    // When "page" is no object, object() notes the error and gives an empty one; read_page then
    // stops at its known() call. The same chain carries the failure for fonts, bands and the
    // detail.
    if (o.contains("page") && !read_page(object(o, "page", where), r.page_, where + ".page")) return false;
    if (o.contains("font") && !read_font(object(o, "font", where), r.font_, where + ".font")) return false;
    if (o.contains("parameters")) {
      const QJsonArray params = array(o, "parameters", where);
      // A "parameters" that is no list gives an empty array, so the loop does not run and the
      // noted error is returned further down.
      for (int i = 0; i < params.size() && error.empty(); ++i) {
        const std::string at = where + ".parameters[" + std::to_string(i) + "]";
        if (!params[i].isObject()) return fail(at, "not an object");
        const QJsonObject p = params[i].toObject();
        if (!known(p, at, {"name", "value"})) return false;
        Report::Parameter param{text(p, "name", at), text(p, "value", at)};
        // A name of the wrong kind also arrives here empty: for {"name": 5} text() has already
        // noted "must be a text", and that message stays because fail() keeps the first.
        if (param.name.empty()) return fail(at, "a parameter needs a name");
        r.parameters_.push_back(std::move(param));
      }
    }
    if (o.contains("record")) {
      const QJsonObject rec = object(o, "record", where);
      if (!known(rec, where + ".record", {"connection", "query"})) return false;
      // "connection" is read and passed over: a report reads through the
      // program's connection only.
      text(rec, "connection", where + ".record");
      r.record_query_ = db::Query(text(rec, "query", where + ".record"));
    }
    // The bands are read in this order, not in the order of the file, so of two broken bands the
    // one listed first here is reported.
    const std::pair<const char*, Band*> bands[] = {{"report_header", &r.report_header_},
                                                   {"page_header", &r.page_header_},
                                                   {"page_footer", &r.page_footer_},
                                                   {"report_footer", &r.report_footer_}};
    for (const auto& [key, band] : bands) {
      if (o.contains(key) && !read_band(object(o, key, where), *band, where + "." + key, depth, r.font_))
        return false;
    }
    if (o.contains("detail") &&
        !read_detail(object(o, "detail", where), r.detail_, where + ".detail", depth, r.font_))
      return false;
    return error.empty();
  }

 private:
  // Keeps only the first message, since later ones often follow from the fallback values returned
  // after it. The result is false in either case, so a bool method can end with "return
  // fail(...)".
  bool fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = where + ": " + what;
    return false;
  }

  // Refuses a misspelt key instead of passing over it. It is also the gate that stops reading
  // after an earlier error: the empty object returned by a failed object() would otherwise pass as
  // one with no keys. Missing keys are not its concern.
  bool known(const QJsonObject& o, const std::string& where, std::initializer_list<const char*> keys) {
    if (!error.empty()) return false;
    for (auto it = o.begin(); it != o.end(); ++it) {
      const std::string k = it.key().toStdString();
      if (std::none_of(keys.begin(), keys.end(), [&](const char* x) { return k == x; }))
        return fail(where, "unknown key \"" + k + "\"");
    }
    return true;
  }

  // A missing key fails as well, because an undefined value is no object. Callers for whom the key
  // is optional therefore ask contains() first.
  QJsonObject object(const QJsonObject& o, const char* key, const std::string& where) {
    const QJsonValue v = o.value(key);
    if (!v.isObject()) {
      fail(where + "." + key, "must be an object");
      return {};
    }
    return v.toObject();
  }

  QJsonArray array(const QJsonObject& o, const char* key, const std::string& where) {
    const QJsonValue v = o.value(key);
    if (!v.isArray()) {
      fail(where + "." + key, "must be a list");
      return {};
    }
    return v.toArray();
  }

  // Only a missing key gives the fallback. A JSON null is a value of the wrong kind and fails the
  // load, and an empty text is returned as it stands.
  std::string text(const QJsonObject& o, const char* key, const std::string& where, std::string fallback = {}) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return fallback;
    if (!v.isString()) {
      fail(where + "." + key, "must be a text");
      return fallback;
    }
    return v.toString().toStdString();
  }

  // Gives a number between min and kMaxLength, both included. It also serves font sizes and line
  // widths, whose callers add their own tighter upper limit. On failure the fallback is returned,
  // so the caller goes on with a usable number until the error is checked.
  double length(const QJsonObject& o, const char* key, const std::string& where, double fallback,
                double min = 0.0) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return fallback;
    if (!v.isDouble()) {
      fail(where + "." + key, "must be a number");
      return fallback;
    }
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < min || d > kMaxLength) {
      fail(where + "." + key, "out of range");
      return fallback;
    }
    return d;
  }

  // Takes only JSON true and false; a 0 or 1 is a number and fails.
  bool flag(const QJsonObject& o, const char* key, const std::string& where, bool fallback) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return fallback;
    if (!v.isBool()) {
      fail(where + "." + key, "must be true or false");
      return fallback;
    }
    return v.toBool();
  }

  // The result joins two halves: the horizontal part and, in the bits of 0xF0, the vertical part.
  // A template may give the joined code as a number or name the parts in words.
  int alignment(const QJsonObject& o, const char* key, const std::string& where, int fallback) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return fallback;
    if (v.isDouble()) {
      // toInt gives -1 for a number that is not whole, so 2.5 is refused by the same test as 0 or
      // 120 (0x77 is 119).
      const int code = v.toInt(-1);
      if (code > 0 && code <= 0x77) return code;
      fail(where + "." + key, "not an alignment code");
      return fallback;
    }
    if (!v.isString()) {
      fail(where + "." + key, "must be a text");
      return fallback;
    }
    // "left", "center", "right", or vertical-horizontal: "top-left",
    // "bottom-right", "middle-center" ...
    const QString s = v.toString().trimmed().toLower();
    const QStringList parts = s.split('-');
    auto horizontal = [](const QString& p) {
      return p == "left" ? align::kLeft : p == "center" || p == "centre" ? align::kCenter : p == "right" ? align::kRight : 0;
    };
    auto vertical = [](const QString& p) {
      return p == "top" ? align::kTop : p == "middle" ? align::kMiddle : p == "bottom" ? align::kBottom : 0;
    };
    // A single word sets only the horizontal half and the vertical one comes from the fallback:
    // "right" with a fallback of kMiddleLeft stays in the middle. With two words both are
    // replaced.
    int h = 0, vert = fallback & 0xF0;
    if (parts.size() == 1) {
      h = horizontal(parts[0]);
    } else if (parts.size() == 2) {
      vert = vertical(parts[0]);
      h = horizontal(parts[1]);
    }
    // A zero half means a word was not recognised. "middle" alone fails here because a single word
    // is looked up as horizontal, and a text of three parts fails because h was not set.
    if (!h || !vert) {
      fail(where + "." + key, "unknown alignment \"" + s.toStdString() + "\"");
      return fallback;
    }
    return h | vert;
  }

  // f comes in holding the font to inherit, and each key that is missing keeps its value. With a
  // base of size 10, {"bold": true} gives a bold font of size 10.
  bool read_font(const QJsonObject& o, FontSpec& f, const std::string& where) {
    if (!known(o, where, {"name", "size", "bold", "italic", "underline"})) return false;
    f.name = text(o, "name", where, f.name);
    f.size = length(o, "size", where, f.size, 1.0);
    // length() lets sizes up to 500 through, so 250 gets past the line above and is refused here.
    if (f.size > 200) fail(where + ".size", "out of range");
    f.bold = flag(o, "bold", where, f.bold);
    f.italic = flag(o, "italic", where, f.italic);
    f.underline = flag(o, "underline", where, f.underline);
    return error.empty();
  }

  // Without a "font" key, out stays unset and the element follows its base. With one, out receives
  // a complete font, the base with the given keys changed, so it can be used without looking at
  // the base again.
  bool optional_font(const QJsonObject& o, std::optional<FontSpec>& out, const FontSpec& base,
                     const std::string& where) {
    if (!o.contains("font")) return true;
    FontSpec f = base;
    if (!read_font(object(o, "font", where), f, where + ".font")) return false;
    out = f;
    return true;
  }

  bool read_page(const QJsonObject& o, PageSetup& p, const std::string& where) {
    if (!known(o, where, {"size", "orientation", "width", "height", "margins"})) return false;
    p.size = text(o, "size", where, p.size);
    static const char* const sizes[] = {"A3", "A4", "A5", "B5", "Letter", "custom"};
    // The names are compared exactly, so "a4" is refused.
    if (std::none_of(std::begin(sizes), std::end(sizes), [&](const char* s) { return p.size == s; }))
      return fail(where + ".size", "unknown page size \"" + p.size + "\"");
    const std::string orientation = text(o, "orientation", where, "portrait");
    if (orientation != "portrait" && orientation != "landscape")
      return fail(where + ".orientation", "must be \"portrait\" or \"landscape\"");
    p.landscape = orientation == "landscape";
    p.width = length(o, "width", where, p.width, 2.0);
    p.height = length(o, "height", where, p.height, 2.0);
    // Tests for the keys themselves, because after the two reads above a missing width can't be
    // told from one given with the default value.
    if (p.size == "custom" && (!o.contains("width") || !o.contains("height")))
      return fail(where, "a custom page needs width and height");
    if (o.contains("margins")) {
      const QJsonObject m = object(o, "margins", where);
      const std::string at = where + ".margins";
      if (!known(m, at, {"left", "top", "right", "bottom"})) return false;
      p.margin_left = length(m, "left", at, p.margin_left);
      p.margin_top = length(m, "top", at, p.margin_top);
      p.margin_right = length(m, "right", at, p.margin_right);
      p.margin_bottom = length(m, "bottom", at, p.margin_bottom);
    }
    // The sums below mean something only when every length was read; after a failure some of them
    // are fallbacks.
    if (!error.empty()) return false;
    // At least 1 cm must remain between opposite margins: on a page 21 cm wide, left and right
    // together may take 20.
    if (p.margin_left + p.margin_right > p.page_width() - 1.0 ||
        p.margin_top + p.margin_bottom > p.page_height() - 1.0)
      return fail(where + ".margins", "leave less than 1 cm of the page");
    return true;
  }

  // Adds the control to the band first and fills it in place, so a control that fails is already
  // in the band until load_from_text clears the report. base_font is the band's own font if it has
  // one, otherwise the one the band inherits.
  bool read_control(const QJsonObject& o, Band& band, const FontSpec& base_font, const std::string& where,
                    int depth) {
    if (!known(o, where, {"type", "name", "left", "top", "width", "height", "text", "field", "format", "column",
                          "align_column", "function", "align", "font", "border", "wrap", "line_width",
                          "report", "comment"}))
      return false;
    const std::string type = text(o, "type", where);
    static const std::pair<const char*, ControlKind> kinds[] = {
        {"static", ControlKind::StaticBox}, {"memo", ControlKind::MemoBox},
        {"field", ControlKind::FieldBox},   {"summary", ControlKind::SummaryBox},
        {"subreport", ControlKind::SubReport}, {"line", ControlKind::Line},
        {"rect", ControlKind::Rect}};
    // A missing type reads as an empty text, matches no entry and is reported as an unknown type.
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return type == k.first; });
    if (kind == std::end(kinds)) return fail(where + ".type", "unknown control type \"" + type + "\"");
    Control& c = band.add_control(kind->second);
    c.name = text(o, "name", where);
    c.left = length(o, "left", where, 0.0);
    c.top = length(o, "top", where, 0.0);
    // A line runs from (left, top) to (left + width, top + height); either
    // may be negative so lines can rise.
    const double min_size = c.kind == ControlKind::Line ? -kMaxLength : 0.0;
    // A line without a width or height gets 0 there, so giving only "width" draws it level. Other
    // kinds keep the size add_control gave them, and a negative one is refused.
    c.width = length(o, "width", where, c.kind == ControlKind::Line ? 0.0 : c.width, min_size);
    c.height = length(o, "height", where, c.kind == ControlKind::Line ? 0.0 : c.height, min_size);
    c.text = text(o, "text", where);
    c.field = text(o, "field", where);
    c.format = text(o, "format", where);
    c.sum_column = text(o, "column", where);
    c.align_column = text(o, "align_column", where);
    if (o.contains("function")) {
      // What a summary box gives: the sum of its column, or the number of
      // records.
      const std::string function = text(o, "function", where);
      if (c.kind != ControlKind::SummaryBox) return fail(where + ".function", "only a summary box has a function");
      if (function != "sum" && function != "count") return fail(where + ".function", "neither \"sum\" nor \"count\"");
      c.count = function == "count";
    }
    // The default differs by kind: summary boxes stand to the right, the others to the left. It
    // also supplies the vertical half when "align" is a single word.
    c.text_align = alignment(o, "align", where,
                             c.kind == ControlKind::SummaryBox ? align::kMiddleRight : align::kMiddleLeft);
    c.border = flag(o, "border", where, false);
    c.wrap = flag(o, "wrap", where, false);
    c.line_width = length(o, "line_width", where, c.line_width);
    if (c.line_width > 20) fail(where + ".line_width", "out of range");
    if (!optional_font(o, c.font, base_font, where)) return false;
    // Counting records needs no column, so only a box that sums must name one. This has to follow
    // the reading of "function", which sets c.count.
    if (c.kind == ControlKind::SummaryBox && !c.count && c.sum_column.empty())
      return fail(where, "a summary box needs a column");
    if (c.kind == ControlKind::SubReport) {
      if (!o.contains("report")) return fail(where, "a sub-report needs its report");
      // Set before the sub-report is read, so that its own "font" key changes only the keys it
      // gives and its bands inherit the result.
      c.report->font_ = base_font;
      if (!read_report(object(o, "report", where), *c.report, where + ".report", depth + 1)) return false;
    } else if (o.contains("report")) {
      return fail(where + ".report", "only a sub-report has a report");
    }
    return error.empty();
  }

  // A band without a height gets 0, and one without "visible" is shown. Its font is read before
  // the controls, since they inherit it.
  bool read_band(const QJsonObject& o, Band& band, const std::string& where, int depth, const FontSpec& base) {
    if (!error.empty()) return false;
    if (!known(o, where, {"height", "visible", "font", "controls"})) return false;
    band.height = length(o, "height", where, 0.0);
    band.visible = flag(o, "visible", where, true);
    if (!optional_font(o, band.font, base, where)) return false;
    if (o.contains("controls")) {
      const QJsonArray controls = array(o, "controls", where);
      for (int i = 0; i < controls.size(); ++i) {
        const std::string at = where + ".controls[" + std::to_string(i) + "]";
        if (!controls[i].isObject()) return fail(at, "not an object");
        if (!read_control(controls[i].toObject(), band, band.font.value_or(base), at, depth)) return false;
      }
    }
    return error.empty();
  }

  // Fonts run from the report to the grid, and from the grid to its titles, group bands and
  // content. The grid's font is therefore read before any of those.
  bool read_detail(const QJsonObject& o, DetailGrid& d, const std::string& where, int depth,
                   const FontSpec& report_font) {
    if (!known(o, where, {"connection", "query", "left", "title_height", "row_height", "show_title", "grid_lines",
                          "font", "title_font", "fields", "columns", "groups", "content"}))
      return false;
    text(o, "connection", where);  // passed over, as the record set's
    d.query = db::Query(text(o, "query", where));
    d.left = length(o, "left", where, d.left);
    d.title_height = length(o, "title_height", where, d.title_height);
    // A row needs at least 0.1, unlike the title height, which may be 0.
    d.row_height = length(o, "row_height", where, d.row_height, 0.1);
    d.show_title = flag(o, "show_title", where, d.show_title);
    d.grid_lines = flag(o, "grid_lines", where, d.grid_lines);
    if (!optional_font(o, d.font, report_font, where)) return false;
    const FontSpec base = d.font.value_or(report_font);
    if (o.contains("title_font")) {
      // Starts from the grid's font, not the report's: with a grid font of size 12, {"bold": true}
      // gives bold titles of size 12.
      FontSpec f = base;
      if (!read_font(object(o, "title_font", where), f, where + ".title_font")) return false;
      d.title_font = f;
    }
    if (o.contains("fields")) {
      const QJsonArray fields = array(o, "fields", where);
      for (int i = 0; i < fields.size(); ++i) {
        const std::string at = where + ".fields[" + std::to_string(i) + "]";
        if (!fields[i].isObject()) return fail(at, "not an object");
        const QJsonObject f = fields[i].toObject();
        if (!known(f, at, {"name", "column", "format"})) return false;
        Field field{text(f, "name", at), text(f, "column", at), text(f, "format", at)};
        if (field.name.empty()) return fail(at, "a field needs a name");
        d.fields.push_back(std::move(field));
      }
    }
    if (o.contains("columns")) {
      const QJsonArray columns = array(o, "columns", where);
      for (int i = 0; i < columns.size(); ++i) {
        const std::string at = where + ".columns[" + std::to_string(i) + "]";
        if (!columns[i].isObject()) return fail(at, "not an object");
        const QJsonObject c = columns[i].toObject();
        if (!known(c, at, {"name", "title", "field", "width", "align", "format", "visible"})) return false;
        Column col;
        col.name = text(c, "name", at);
        if (col.name.empty()) return fail(at, "a column needs a name");
        // Title and field both fall back to the name, so {"name": "净重", "width": 3} is a whole
        // column: it shows the field 净重 under that same title.
        col.title = text(c, "title", at, col.name);
        col.field = text(c, "field", at, col.name);
        col.width = length(c, "width", at, col.width);
        col.text_align = alignment(c, "align", at, align::kMiddleLeft);
        col.format = text(c, "format", at);
        col.visible = flag(c, "visible", at, true);
        d.columns.push_back(std::move(col));
      }
    }
    if (o.contains("groups")) {
      const QJsonArray groups = array(o, "groups", where);
      for (int i = 0; i < groups.size(); ++i) {
        const std::string at = where + ".groups[" + std::to_string(i) + "]";
        if (!groups[i].isObject()) return fail(at, "not an object");
        const QJsonObject g = groups[i].toObject();
        if (!known(g, at, {"name", "by", "header", "footer"})) return false;
        // Filled as a local and moved into the grid once both bands are read, so a group that
        // fails is not added. "by" may be left out; it is then empty.
        Group group;
        group.name = text(g, "name", at);
        group.by = text(g, "by", at);
        if (g.contains("header") && !read_band(object(g, "header", at), group.header, at + ".header", depth, base))
          return false;
        if (g.contains("footer") && !read_band(object(g, "footer", at), group.footer, at + ".footer", depth, base))
          return false;
        d.groups.push_back(std::move(group));
      }
    }
    if (o.contains("content") && !read_band(object(o, "content", where), d.content, where + ".content", depth, base))
      return false;
    return error.empty();
  }
};

// Clears the report before parsing, so the old template is gone even when the new text is refused.
// Only a call during a run leaves everything as it was, load_error_ included.
bool Report::load_from_text(std::string_view json) {
  if (running_) return false;  // a handler cannot swap the template under a run
  clear();
  QByteArray bytes(json.data(), static_cast<int>(json.size()));
  // Drops the UTF-8 mark some editors put before the text. The offset in a parse message counts
  // from after it, three bytes less than in the file.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
  if (parse.error != QJsonParseError::NoError) {
    load_error_ = "not a template (JSON error at offset " + std::to_string(parse.offset) + ": " +
                  parse.errorString().toStdString() + ")";
    return false;
  }
  if (!doc.isObject()) {
    load_error_ = "not a template (the text is no JSON object)";
    return false;
  }
  const QJsonObject root = doc.object();
  // toString gives an empty text for a missing mark or one of another kind, so these fail with the
  // same message as a wrong one.
  if (root.value("format").toString() != QLatin1String(kFormat)) {
    load_error_ = std::string("not a template (\"format\" must be \"") + kFormat + "\")";
    return false;
  }
  TemplateReader reader;
  if (!reader.read_report(root, *this, "template", 0)) {
    // The message is set after clear(), as on the failure paths of load(), so clearing can't take
    // it away.
    const std::string error = reader.error.empty() ? "template: malformed" : reader.error;
    clear();
    load_error_ = error;
    return false;
  }
  // Set only once the whole template is read; holds_unchanged relies on it.
  loaded_ = true;
  return true;
}

// Adds the file's path, time and size to what load_from_text does, for holds_unchanged to compare
// later. When the text is refused, the reason load_from_text left in load_error_ stands.
bool Report::load(const std::string& path) {
  if (running_) return false;
  QFile file(QString::fromStdString(path));
  constexpr qint64 kMaxTemplate = 16 * 1024 * 1024;
  if (!file.open(QIODevice::ReadOnly)) {
    clear();
    load_error_ = "cannot read " + path;
    return false;
  }
  // The limit is 16 MiB (16,777,216 bytes) and is tested before readAll, so a larger file is not
  // brought into memory.
  if (file.size() > kMaxTemplate) {
    clear();
    load_error_ = "too large to be a template: " + path;
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (!load_from_text(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) return false;
  // Noted only after load_from_text has succeeded, because that call begins by clearing the
  // report.
  template_path_ = path;
  const QFileInfo info(file);
  template_time_ms_ = info.lastModified().toMSecsSinceEpoch();
  template_size_ = info.size();
  return true;
}

// Tells whether the template in memory still matches the file, without reading it: same path, same
// time in milliseconds, same size. The path is compared as text, so another spelling of the same
// file gives false. The QFileInfo is made anew at each call and sees the file as it is now.
bool Report::holds_unchanged(const std::string& path) const {
  if (!loaded_ || path.empty() || path != template_path_) return false;
  const QFileInfo info(QString::fromStdString(path));
  return info.isFile() && info.lastModified().toMSecsSinceEpoch() == template_time_ms_ &&
         info.size() == template_size_;
}

}  // namespace report
