/*
 * Holds the report's model and its run-time state: finds and changes controls, columns, fields and
 * parameters by name, works out the page size, and starts runs. A caller normally applies a
 * request and then makes a document or display data, for which a Runner works on the report
 * itself. A run leaves its rows and current record here, and field() reads them. Sub-reports are
 * reached through their control and linked to their parent, whose data source they share.
 */
#include "platform/report/report.h"

#include "platform/report/detail/document.h"
#include "platform/report/detail/runner.h"

#include <QDialog>
#include <QWidget>

#include <algorithm>

namespace report {

// ----------------------------------------------------------------- model ----

Control* Band::control_at(int index) {
  return index >= 0 && index < control_count() ? controls_[static_cast<std::size_t>(index)].get() : nullptr;
}

// An empty name finds nothing, so unnamed controls cannot be hit by accident. With duplicate names
// the first one wins.
Control* Band::control(std::string_view name) {
  for (auto& c : controls_)
    if (!name.empty() && same_name(c->name, name)) return c.get();
  return nullptr;
}

// The band owns its controls through pointers, so the returned reference stays good when more are
// added, until this control is removed.
Control& Band::add_control(ControlKind kind) {
  auto c = std::make_unique<Control>();
  c->kind = kind;
  if (kind == ControlKind::SummaryBox) c->text_align = align::kMiddleRight;
  if (kind == ControlKind::SubReport) c->report = std::make_unique<Report>();
  controls_.push_back(std::move(c));
  return *controls_.back();
}

// Later controls move down by one index; an index out of range is ignored.
void Band::remove_control(int index) {
  if (index >= 0 && index < control_count()) controls_.erase(controls_.begin() + index);
}

Control& Band::add_summary_box(const std::string& column, const std::string& align_column) {
  Control& c = add_control(ControlKind::SummaryBox);
  c.sum_column = column;
  c.align_column = align_column;
  // In a band without height the box gets 0.6 cm.
  c.height = height > 0 ? height : 0.6;
  return c;
}

// Points into the vector: adding or removing columns can make it invalid.
Column* DetailGrid::column(std::string_view name) {
  const int i = column_index(name);
  return i < 0 ? nullptr : &columns[static_cast<std::size_t>(i)];
}

int DetailGrid::column_index(std::string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (same_name(columns[i].name, name)) return static_cast<int>(i);
  return -1;
}

Field* DetailGrid::field(std::string_view name) {
  for (Field& f : fields)
    if (same_name(f.name, name)) return &f;
  return nullptr;
}

namespace {

struct PaperSize {
  const char* name;
  double w, h;  // cm, portrait
};
constexpr PaperSize kPapers[] = {
    {"A3", 29.7, 42.0}, {"A4", 21.0, 29.7}, {"A5", 14.8, 21.0}, {"B5", 17.6, 25.0}, {"Letter", 21.59, 27.94}};

}  // namespace

namespace {

// A listed size name overrides the stored width and height; any other name, "custom" included,
// leaves them in force.
void paper(const PageSetup& p, double* w, double* h) {
  *w = p.width;
  *h = p.height;
  for (const PaperSize& paper : kPapers)
    if (p.size == paper.name) {
      *w = paper.w;
      *h = paper.h;
    }
}

}  // namespace

// Landscape swaps the sides: A4 is then 29.7 wide and 21.0 high.
double PageSetup::page_width() const {
  double w, h;
  paper(*this, &w, &h);
  return landscape ? h : w;
}

double PageSetup::page_height() const {
  double w, h;
  paper(*this, &w, &h);
  return landscape ? w : h;
}

// ---------------------------------------------------------------- report ----

Report::Report() = default;

Report::~Report() {
  // The pointer turns null when the window is deleted elsewhere, so it is not deleted twice.
  if (preview_) delete preview_.data();
}

void Report::set_dialog_parent(QWidget* parent) { dialog_parent_ = parent; }

// Ignored during a run. The data source, hooks, event control, printer name and output file are
// kept, so the report can be loaded again without being set up anew.
void Report::clear() {
  if (running_) return;
  loaded_ = false;
  template_path_.clear();
  document_name_.clear();
  load_error_.clear();
  page_ = PageSetup();
  font_ = FontSpec();
  report_header_ = Band();
  page_header_ = Band();
  page_footer_ = Band();
  report_footer_ = Band();
  detail_ = DetailGrid();
  parameters_.clear();
  // Counted on, not reset, so that a version noted earlier does not come round again.
  ++parameters_version_;
  record_query_ = db::Query();
  template_time_ms_ = 0;
  template_size_ = -1;
  data_.reset();
  field_columns_.clear();
  current_ = -1;
  query_error_.clear();
}

// The template comes first because loading it discards what was set at run time. When an unchanged
// template is not read again, earlier settings stay except where this request replaces them. A
// failed load does not stop the rest, and a request without a template returns true.
bool Report::apply(const Request& request) {
  if (running_) return false;
  bool loaded = true;
  if (!request.template_path.empty() &&
      !(request.read == TemplateRead::WhenChanged && holds_unchanged(request.template_path)))
    loaded = load(request.template_path);
  if (request.detail) detail_.query = *request.detail;
  if (request.record) record_query_ = *request.record;
  for (const auto& [name, query] : request.subreports)
    if (Report* sub = subreport(name)) sub->detail_.query = query;
  for (const auto& [name, value] : request.parameters) set_parameter(name, value);
  for (const auto& [name, text] : request.texts) set_control_text(name, text);
  if (!request.document_name.empty()) set_document_name(request.document_name);
  return loaded;
}

void Report::set_data_source(std::shared_ptr<DataSource> source) { source_ = std::move(source); }

// A report's own source wins over its parent's; the search climbs until one is found.
DataSource* Report::data_source() const {
  if (source_) return source_.get();
  if (parent_) return parent_->data_source();
  return nullptr;
}

bool Report::has_parameter(std::string_view name) const {
  return std::any_of(parameters_.begin(), parameters_.end(),
                     [&](const Parameter& p) { return same_name(p.name, name); });
}

// The version goes up even when the value is the same as before.
void Report::set_parameter(std::string_view name, const std::string& value) {
  for (Parameter& p : parameters_)
    if (same_name(p.name, name)) {
      p.value = value;
      ++parameters_version_;
      return;
    }
}

std::string Report::parameter(std::string_view name) const {
  for (const Parameter& p : parameters_)
    if (same_name(p.name, name)) return p.value;
  return {};
}

std::vector<std::string> Report::parameter_names() const {
  std::vector<std::string> out;
  for (const Parameter& p : parameters_) out.push_back(p.name);
  return out;
}

// Bands are searched in the order listed, then each group's header before its footer, and the
// first match wins. Controls inside a sub-report are not searched.
Control* Report::control(std::string_view name) {
  if (name.empty()) return nullptr;
  for (Band* band : {&report_header_, &page_header_, &page_footer_, &report_footer_, &detail_.content})
    if (Control* c = band->control(name)) return c;
  for (Group& g : detail_.groups) {
    if (Control* c = g.header.control(name)) return c;
    if (Control* c = g.footer.control(name)) return c;
  }
  return nullptr;
}

bool Report::set_control_text(std::string_view name, const std::string& text) {
  Control* c = control(name);
  if (!c || (c->kind != ControlKind::StaticBox && c->kind != ControlKind::MemoBox)) return false;
  c->text = text;
  return true;
}

bool Report::set_field_box_field(std::string_view name, const std::string& field) {
  Control* c = control(name);
  if (!c || c->kind != ControlKind::FieldBox) return false;
  c->field = field;
  return true;
}

bool Report::set_group_by(int index, const std::string& by) {
  Group* g = detail_.group(index);
  if (!g) return false;
  g->by = by;
  return true;
}

bool Report::set_group_header_height(int index, double height) {
  Group* g = detail_.group(index);
  if (!g) return false;
  // A negative height becomes 0, so the band prints nothing.
  g->header.height = std::max(0.0, height);
  return true;
}

bool Report::set_group_footer_height(int index, double height) {
  Group* g = detail_.group(index);
  if (!g) return false;
  g->footer.height = std::max(0.0, height);
  return true;
}

Report* Report::subreport(std::string_view name) {
  Control* c = control(name);
  if (!c || c->kind != ControlKind::SubReport || !c->report) return nullptr;
  // Linked on each lookup; data_source() and root() climb through this pointer.
  c->report->parent_ = this;
  return c->report.get();
}

// A declared field counts even before a run, or when the result has no column for it.
bool Report::has_field(std::string_view name) const {
  if (detail_.fields.end() !=
      std::find_if(detail_.fields.begin(), detail_.fields.end(), [&](const Field& f) { return same_name(f.name, name); }))
    return true;
  return data_ && data_->column_index(name) >= 0;
}

// Declared fields go first: if the third one has 5 in field_columns_, column 5 is read. Only an
// undeclared name is looked up among the result columns. Without a current record the value is
// empty.
Value Report::field(std::string_view name) const {
  if (!data_ || current_ < 0 || current_ >= data_->row_count()) return Value();
  int col = -1;
  for (std::size_t i = 0; i < detail_.fields.size(); ++i)
    if (same_name(detail_.fields[i].name, name)) {
      // A field added after the run has no entry here yet and reads as empty.
      col = i < field_columns_.size() ? field_columns_[i] : -1;
      if (col < 0) return Value();
      break;
    }
  if (col < 0) col = data_->column_index(name);
  if (col < 0) return Value();
  return data_->value(current_, col);
}

std::string Report::field_text(std::string_view name) const { return field(name).as_text(); }

int Report::record_count() const { return data_ ? data_->row_count() : 0; }

// An existing field is pointed at the new column and keeps its format. The reference can become
// invalid when another field is added.
Field& Report::add_field(const std::string& name, const std::string& column) {
  if (Field* f = detail_.field(name)) {
    f->column = column;
    return *f;
  }
  detail_.fields.push_back(Field{name, column, {}});
  return detail_.fields.back();
}

// Duplicates are not checked: a second column of the same name is added, but lookups by name find
// the first.
Column& Report::add_column(const std::string& name, const std::string& title, const std::string& field,
                           double width, bool visible) {
  Column c;
  c.name = name;
  c.title = title;
  c.field = field.empty() ? name : field;
  c.width = width;
  c.visible = visible;
  detail_.columns.push_back(std::move(c));
  return detail_.columns.back();
}

void Report::fire_fetch_record() {
  // Null when no control was routed or it has since been destroyed; the event is then dropped.
  if (events_) emit events_->fetch_record();
}

void Report::fire_print_finished() {
  if (events_) emit events_->print_finished();
}

void Report::run_before_run() {
  // Not called again for a run started inside another one.
  if (before_run_ && !running_) before_run_();
}

Report& Report::root() {
  Report* r = this;
  while (r->parent_) r = r->parent_;
  return *r;
}

Document Report::make_document() {
  // Comes before the Runner so that its queries read what the hook has brought up to date.
  run_before_run();
  Document doc;
  Runner(*this).run_pages(doc);
  return doc;
}

DisplayData Report::make_display() {
  run_before_run();
  DisplayData data;
  Runner(*this).run_display(data);
  return data;
}

}  // namespace report
