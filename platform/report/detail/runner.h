// The engine's inner workings: flows that place blocks on pages, and the
// runner that turns a report and its rows into blocks. Not for callers.
#pragma once

#include "platform/report/detail/document.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace report {

// A piece of a page that stays together: items with y from its top.
struct Block {
  double height = 0;  // mm
  std::vector<Item> items;
};

class Flow {
 public:
  explicit Flow(Document& document) : document_(document) {}
  virtual ~Flow() = default;
  virtual void place(Block&& block) = 0;
  int font_index(const FontSpec& spec);
  int page_number() const { return static_cast<int>(document_.pages.size()); }

  // The page count when it is known before the pages are made (a counting
  // pass went first): page count marks are then filled in at once.
  int known_page_count = 0;

 protected:
  void put(Block& block, double y);
  void finish();
  Document& document_;
  bool has_page_count_ = false;
};

// Pages: a block that does not fit starts a new page; every page gets the
// page header (and, inside the detail grid, the column titles) at its top
// and the page footer at its bottom.
class PageFlow : public Flow {
 public:
  explicit PageFlow(Document& document);
  void place(Block&& block) override;
  // Placed like a block, but a page holding only such blocks still counts
  // as empty (the column titles above the first row).
  void place_furniture(Block&& block);
  void finish();

  double footer_height = 0;
  std::function<std::vector<Block>()> page_start;
  std::function<std::vector<Block>()> page_end;
  std::function<void()> on_placed;
  // A page is complete (its footer placed, its marks filled in).
  std::function<void(int page)> page_done;

 private:
  double body_bottom() const;
  void new_page();
  void end_page();
  bool started_ = false;
  bool fresh_ = true;
  double y_ = 0;
};

// One page that grows with what is placed (the display viewer's header and
// footer).
class ContinuousFlow : public Flow {
 public:
  explicit ContinuousFlow(Document& document);
  void place(Block&& block) override;
  void finish() { Flow::finish(); }
  double height() const { return y_; }

 private:
  double y_ = 0;
};

class Runner {
 public:
  explicit Runner(Report& report, double x_origin_mm = 0);

  // Called with each page as soon as it is complete; the sink may paint it
  // and empty it.
  using PageSink = std::function<void(Document& document, int page)>;

  // Lays the report out. With a sink each page goes to it when complete; a
  // report that shows the page count is then counted first (a pass that
  // makes no content and raises no events).
  void run_pages(Document& document, const PageSink& sink = {});
  void run_display(DisplayData& out);
  // A sub-report: its content placed into the parent's flow.
  void run_into(Flow& flow);

 private:
  struct Range {
    int begin = 0, end = 0;
  };
  struct RunColumn {
    Column column;
    int data_index = -1;
    std::string field_format;
    double x = 0;  // mm from the grid's origin, visible columns only
  };
  struct RunGroup {
    std::vector<int> key_columns;
  };
  struct LabelPlace;

  static bool uses_page_count(Report& r);
  void lay_out_pages(Document& document, const PageSink& sink, int known_page_count);
  void fire_record();
  void record_error(const std::string& why);
  void start_run();
  void end_run();
  void fetch();
  int data_index_of_field(std::string_view name, std::string* format) const;
  std::optional<Value> detail_value(std::string_view name, std::string* format) const;
  std::optional<Value> record_value(std::string_view name) const;
  std::optional<Value> lookup(std::string_view name, std::string* format) const;
  QString expand(const std::string& text, bool* page_vars) const;
  FontSpec font_for(const Control& c, const Band& band, const FontSpec& section) const;
  int sum_index(const std::string& column) const;  // -1: the rows lack it
  double sum(const std::string& column, int begin, int end) const;
  std::string summary_text(const Control& c, const Range& range) const;
  const RunColumn* visible_column(std::string_view name) const;
  void add_text(Block& b, Flow& flow, const Control& c, const FontSpec& font, QString text, double x, double y,
                double w) const;
  void add_control(Block& b, Flow& flow, const Control& c, const Band& band, const FontSpec& section,
                   const Range& range, double y0) const;
  void emit_band(Band& band, Flow& flow, const FontSpec& section, const Range& range);
  Block title_block(Flow& flow) const;
  Block row_block(Flow& flow) const;
  void add_grid_lines(Block& b) const;
  bool key_differs(int group, int a, int b) const;
  int group_end(int group, int begin) const;
  void group_band(int group, bool header, Flow* flow, DisplayData* display, const Range& range);
  // A band as one row of the display viewer's grid.
  void band_row(Band& band, DisplayRow::Kind kind, DisplayData* display, const Range& range);
  void records(Flow* flow, DisplayData* display);

  Report& report_;
  double x_origin_;
  const Table* data_ = nullptr;
  Table record_;
  std::vector<RunColumn> columns_;
  std::vector<RunGroup> groups_;
  double grid_right_ = 0;
  bool prefer_record_ = false;
  // The counting pass: blocks keep their heights but get no content.
  bool measure_only_ = false;
  // The second pass of a counted run reads the rows of the first.
  bool reuse_data_ = false;
  std::shared_ptr<const Table> detail_;
};

}  // namespace report
