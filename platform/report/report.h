// The report object: a template (page, bands, detail grid, named controls and
// parameters), the data it is filled with, its events, and printing.
//
// A report is created empty, given a request (platform/report/request.h:
// its template from a file (.grf, our JSON form, see
// station_files/票据/模板格式.txt), its queries with their bound values,
// parameters and texts), and then shown in a DisplayViewer or a
// PrintViewer, printed or previewed. Everything set at run time (queries,
// parameter values, fields, columns, summary boxes) lasts until the
// template is read again. Its rows come from its data source: the program
// routes each report to the station's read-only report connection.
//
// Lengths in the model are centimetres, as in the template.
#pragma once

#include "platform/report/data_source.h"
#include "platform/report/request.h"
#include "platform/report/value.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QPrinter;
class QWidget;

namespace report {

class Report;
struct Document;
struct DisplayData;

// Text alignment codes: horizontal left 1, centre 2, right 4, plus vertical
// top 0x10, middle 0x20, bottom 0x40 (so 0x44 = 68 is bottom right).
namespace align {
constexpr int kLeft = 0x01, kCenter = 0x02, kRight = 0x04;
constexpr int kTop = 0x10, kMiddle = 0x20, kBottom = 0x40;
constexpr int kMiddleLeft = kMiddle | kLeft;
constexpr int kMiddleCenter = kMiddle | kCenter;
constexpr int kMiddleRight = kMiddle | kRight;
constexpr int kBottomRight = kBottom | kRight;
}  // namespace align

struct FontSpec {
  std::string name = "宋体";
  double size = 10.5;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const FontSpec& o) const {
    return name == o.name && size == o.size && bold == o.bold && italic == o.italic &&
           underline == o.underline;
  }
};

enum class ControlKind { StaticBox, MemoBox, FieldBox, SummaryBox, SubReport, Line, Rect };

// A named control of a band. Which members count depends on the kind.
struct Control {
  ControlKind kind = ControlKind::StaticBox;
  std::string name;
  double left = 0, top = 0, width = 3, height = 0.6;
  // StaticBox: printed as it is; MemoBox: with [#name#] / [#name:format#]
  // references to parameters, fields and 页码/页数 (PageNumber/PageCount).
  std::string text;
  std::string field;         // FieldBox: the field shown
  std::string format;        // FieldBox, SummaryBox: the value format
  std::string sum_column;    // SummaryBox: the column totalled (or a field name)
  bool count = false;        // SummaryBox: the number of records in place of the sum
  std::string align_column;  // SummaryBox: placed under this column when set
  int text_align = align::kMiddleLeft;
  std::optional<FontSpec> font;  // the band's font when unset
  bool border = false;
  bool wrap = false;             // MemoBox/StaticBox: wrap long text inside the box
  double line_width = 0.75;      // Line, Rect and borders: points
  std::unique_ptr<Report> report;  // SubReport: its own report object
};

class Band {
 public:
  double height = 0;  // 0: the band takes no room and prints nothing
  bool visible = true;
  std::optional<FontSpec> font;

  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  int control_count() const { return static_cast<int>(controls_.size()); }
  Control* control_at(int index);
  Control* control(std::string_view name);
  // Appends a control; for a SubReport it gets an empty report object.
  Control& add_control(ControlKind kind);
  void remove_control(int index);
  void clear() { controls_.clear(); }

  // A summary box totalling `column`, placed under `align_column`.
  Control& add_summary_box(const std::string& column, const std::string& align_column);

 private:
  std::vector<std::unique_ptr<Control>> controls_;
};

// A field of the detail record set: a name for the value of a result column.
struct Field {
  std::string name;
  std::string column;  // the result column; "" = the same as the name
  std::string format;  // used where the column or box gives none
};

struct Column {
  std::string name;
  std::string title;
  std::string field;  // the field shown; "" = the column's name
  double width = 2.5;
  int text_align = align::kMiddleLeft;
  std::string format;
  bool visible = true;
};

struct Group {
  std::string name;
  // The fields that make a group (comma separated); "" = all records form
  // one group.
  std::string by;
  Band header;
  Band footer;
};

class DetailGrid {
 public:
  // The rows: the template's own query until a request sets another.
  db::Query query;
  double left = 0;  // the grid's offset from the left margin
  double title_height = 0.7;
  double row_height = 0.6;
  bool show_title = true;
  bool grid_lines = true;
  std::optional<FontSpec> font;
  std::optional<FontSpec> title_font;
  std::vector<Field> fields;
  std::vector<Column> columns;
  std::vector<Group> groups;
  // Free controls repeated for every record, under its row of columns.
  Band content;

  Column* column(std::string_view name);
  int column_index(std::string_view name) const;
  Group* group(int index) { return index >= 0 && index < int(groups.size()) ? &groups[index] : nullptr; }
  Field* field(std::string_view name);
};

struct PageSetup {
  std::string size = "A4";  // A3, A4, A5, B5, Letter, or "custom"
  bool landscape = false;
  double width = 21.0, height = 29.7;  // of a custom page, before orientation
  double margin_left = 1.5, margin_top = 1.5, margin_right = 1.5, margin_bottom = 1.5;
  // The page as printed (orientation applied), in cm.
  double page_width() const;
  double page_height() const;
};

// The report-event control of a window: the report raises its events here
// while the control lives.
class EventControl : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
 signals:
  // A record has been fetched; its content is made after the handlers return.
  void fetch_record();
  // The pages reached the printer.
  void print_finished();
};

using DialogRunner = std::function<int(QDialog&)>;
using MessageHook = std::function<void(const std::string& text)>;

class Report {
 public:
  Report();
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // ---- the request ----
  // Takes a request: reads its template (as its TemplateRead says), then
  // sets its queries, parameters, texts and document name. False when the
  // template was asked for and did not load: the report is then empty (the
  // rest is set all the same; it runs and shows nothing).
  bool apply(const Request& request);

  // ---- template ----
  // Loads a template file; discards everything set at run time. False for a
  // missing, unreadable or malformed file: the report is then empty (it
  // still runs and prints nothing).
  bool load(const std::string& path);
  // The same from the template's text.
  bool load_from_text(std::string_view json);
  bool is_loaded() const { return loaded_; }
  const std::string& template_path() const { return template_path_; }
  const std::string& load_error() const { return load_error_; }
  // Back to the empty report.
  void clear();

  PageSetup& page() { return page_; }
  FontSpec& font() { return font_; }
  Band& report_header() { return report_header_; }
  Band& page_header() { return page_header_; }
  Band& page_footer() { return page_footer_; }
  Band& report_footer() { return report_footer_; }
  DetailGrid& detail() { return detail_; }
  const DetailGrid& detail() const { return detail_; }
  void set_report_header_visible(bool visible) { report_header_.visible = visible; }
  bool report_header_visible() const { return report_header_.visible; }

  // ---- data ----
  // The detail grid's query and the report's own record set's, as the
  // template and the last request left them.
  const db::Query& query() const { return detail_.query; }
  const db::Query& record_query() const { return record_query_; }
  // The reader of the data. Sub-reports use their parent's; a report with
  // none reads nothing (its queries fail, saying so).
  void set_data_source(std::shared_ptr<DataSource> source);
  DataSource* data_source() const;

  // Why a query of the last run failed (or was refused): the first failure
  // among the detail query, the report's own record set and its
  // sub-reports' queries; "" when every query of that run ran (SQL "" is no
  // failure). The rows of a failed query stay empty, so the report shows
  // nothing; the caller tells the user why.
  const std::string& query_error() const { return query_error_; }

  // Called at the start of every run, before any query is read (start and
  // refresh of a viewer, print, preview, PDF): the program brings what the
  // engine's read-only connection reads (the stored-query views) in step.
  void set_before_run(std::function<void()> hook) { before_run_ = std::move(hook); }

  // ---- parameters ----
  bool has_parameter(std::string_view name) const;
  // Sets a parameter from a text; a name the template lacks does nothing.
  void set_parameter(std::string_view name, const std::string& value);
  std::string parameter(std::string_view name) const;
  std::vector<std::string> parameter_names() const;

  // ---- controls ----
  // The named control of any band (report, page, group, content), or null.
  Control* control(std::string_view name);
  // Sets the text of a static or memo box; false when there is none.
  bool set_control_text(std::string_view name, const std::string& text);
  // The report object of a sub-report control, or null.
  Report* subreport(std::string_view name);
  // Shows the named field (or result column) in the named field box; false
  // when the report has no field box of that name.
  bool set_field_box_field(std::string_view name, const std::string& field);

  // ---- groups of the detail grid (index from 0) ----
  // The fields that make the group, comma separated ("" = all records form
  // one group); false when there is no such group.
  bool set_group_by(int index, const std::string& by);
  // The heights of the group's header and footer in centimetres (the
  // template's unit); 0 prints neither. False when there is no such group.
  bool set_group_header_height(int index, double height);
  bool set_group_footer_height(int index, double height);

  // ---- fields of the current record ----
  bool has_field(std::string_view name) const;
  Value field(std::string_view name) const;
  std::string field_text(std::string_view name) const;
  int record_count() const;
  int record_index() const { return current_; }  // 0-based, -1 when none

  // ---- run-time additions ----
  Field& add_field(const std::string& name, const std::string& column);
  Column& add_column(const std::string& name, const std::string& title, const std::string& field,
                     double width = 2.5, bool visible = true);

  // ---- events ----
  void route_events(EventControl* control) { events_ = control; }
  EventControl* event_control() const { return events_.data(); }

  // ---- running and printing ----
  // Runs the queries and lays the pages out (raises the per-record event).
  Document make_document();
  // Runs the queries for a display viewer (raises the per-record event).
  DisplayData make_display();

  // Prints: show_dialog offers the printer dialog first. True only when the
  // pages reached the printer (or the output file); then print-finished is
  // raised. A failure is told through the message hook. Each page is
  // painted as soon as it is laid out and then dropped, so a long report
  // never holds its pages; one that shows the page count ([#页数#]) is
  // first laid out once without content to count them (no per-record
  // events in that pass).
  bool print(bool show_dialog);
  // Opens the pages in a preview window; modal waits until it is closed.
  bool print_preview(bool modal);
  // Lays the report out and writes it as a PDF file, page by page as print.
  bool export_pdf(const std::string& path);
  // Prints pages made before (a print viewer's).
  bool print_document(const Document& document, bool show_dialog);

  // Prints go to this PDF file in place of the printer ("" = the printer).
  void set_print_output_file(const std::string& path) { print_output_file_ = path; }
  const std::string& print_output_file() const { return print_output_file_; }
  // The printer by name ("" = the system's default printer).
  void set_printer_name(const std::string& name) { printer_name_ = name; }
  // What the print is called: the print service's job name and the file a
  // print to a file proposes. Unset, the template's file name without its
  // folder and extension. Lasts until the template is loaded again.
  void set_document_name(const std::string& name) { document_name_ = name; }
  std::string document_name() const;

  // How modal dialogs run (printer dialog, modal preview): default exec().
  void set_dialog_runner(DialogRunner runner) { dialog_runner_ = std::move(runner); }
  int run_dialog(QDialog& dialog);
  // How a failure is told to the user: default a warning box run through the
  // dialog runner.
  void set_message_hook(MessageHook hook) { message_hook_ = std::move(hook); }
  void tell(const std::string& text);
  // The window the preview window belongs to (null: the modal window open
  // at the time, if any).
  void set_dialog_parent(QWidget* parent);

 private:
  friend class Runner;
  friend class TemplateReader;

  struct Parameter {
    std::string name;
    std::string value;
  };

  void fire_fetch_record();
  void fire_print_finished();
  void run_before_run();
  Report& root();
  // Lays the pages out and paints each on `printer` as soon as it is done.
  bool paint_pages(QPrinter& printer, bool tell_failures);
  // Paints pages made before; a failure is told.
  bool paint_document(QPrinter& printer, const Document& document);
  // Makes the printer (the output file, the named or the default printer,
  // after the print dialog when asked), has `paint` paint on it and checks
  // that the print service took the job. False, told, when any step fails;
  // false when the dialog was left. No step waits long on the print service.
  bool print_with(const PageSetup& setup, bool show_dialog, const std::function<bool(QPrinter&)>& paint);

  // Whether the report holds the template file `path` as it is on disk now.
  bool holds_unchanged(const std::string& path) const;

  bool loaded_ = false;
  std::string template_path_;
  // The file's time and size when it was read.
  long long template_time_ms_ = 0;
  long long template_size_ = -1;
  std::string load_error_;
  PageSetup page_;
  FontSpec font_;
  Band report_header_, page_header_, page_footer_, report_footer_;
  DetailGrid detail_;
  std::vector<Parameter> parameters_;
  int parameters_version_ = 0;
  db::Query record_query_;

  // Filled by a run.
  std::string query_error_;
  std::function<void()> before_run_;
  std::shared_ptr<const Table> data_;
  std::vector<int> field_columns_;  // per declared field: its column in data_, -1
  int current_ = -1;
  bool running_ = false;
  Report* parent_ = nullptr;  // set on sub-reports

  std::shared_ptr<DataSource> source_;
  QPointer<EventControl> events_;
  DialogRunner dialog_runner_;
  MessageHook message_hook_;
  QPointer<QWidget> dialog_parent_;
  std::string print_output_file_;
  std::string printer_name_;
  std::string document_name_;
  QPointer<QDialog> preview_;
};

}  // namespace report
