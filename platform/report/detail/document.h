// Internal to the report engine: callers see it only through the viewers.
// A laid-out report: pages of positioned texts, lines and rectangles, ready
// to be painted on a printer, a PDF file, an image or a screen; and the rows
// a display viewer shows.
#pragma once

#include "platform/report/report.h"

#include <QRectF>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace report {

// Lengths in millimetres from the page's top left corner.
struct Item {
  enum Kind { Text, Line, Rect };
  Kind kind = Text;
  double x = 0, y = 0, w = 0, h = 0;  // Line: from (x, y) to (x + w, y + h)
  QString text;
  int font = 0;  // index into Document::fonts
  int text_align = align::kMiddleLeft;
  bool wrap = false;
  double pen = 0.75;  // points
  bool page_vars = false;  // the text still holds page number/count marks
};

// Marks in a text for the page number and the page count, filled in when
// the page is placed and when the page count is known.
constexpr char16_t kPageNumberMark = 0xE000;
constexpr char16_t kPageCountMark = 0xE001;

struct Page {
  std::vector<Item> items;
};

struct Document {
  PageSetup setup;  // size and orientation of every page
  std::vector<FontSpec> fonts;
  std::vector<Page> pages;

  double width_mm() const { return setup.page_width() * 10.0; }
  double height_mm() const { return setup.page_height() * 10.0; }
  // Every text of a page, top to bottom, left to right (for tests and for
  // finding what a page shows).
  std::vector<std::string> page_texts(int page) const;
};

// One row of a display viewer.
//
// A record row holds only its record: its cells are made from the rows
// when they are shown (DisplayData::cell), so a long list costs no texts
// that nobody looks at. A group header or footer row holds its totals under
// their columns and its labels (static, memo and field boxes) with the
// column each stands over when every column is shown; the viewer gives each
// label a cell of its own among the columns it shows (place_labels).
struct DisplayRow {
  // ReportFooter: a report footer with totals, the grid's last row.
  enum Kind { Record, GroupHeader, GroupFooter, ReportFooter };
  Kind kind = Record;
  int record = -1;  // the record index of a Record row
  struct Label {
    int column = 0;  // its column when every column is shown
    QString text;
    int align = 0;
  };
  // What a group row shows (a record row has none: its cells are read from
  // the rows of the run when shown, so a row costs a few bytes).
  struct Texts {
    // One text per column of the detail grid, hidden ones too; the
    // alignment code of each (0: the column's).
    std::vector<QString> cells;
    std::vector<int> cell_aligns;
    std::vector<Label> labels;
    // The labels as placed for the columns shown: a text per column ("" for
    // none), with its alignment code.
    std::vector<QString> label_cells;
    std::vector<int> label_aligns;
  };
  std::unique_ptr<Texts> texts;
};

struct DisplayData {
  std::vector<QString> titles;  // per column
  std::vector<int> aligns;      // per column
  std::vector<DisplayRow> rows;
  // Where the cells of record rows come from: the rows of the run, and per
  // column its result column (-1: none) and format.
  std::shared_ptr<const Table> table;
  std::vector<int> cell_columns;
  std::vector<std::string> cell_formats;

  // The text of a cell as shown (a record's value in its column's format, a
  // group row's total or placed label); "" outside.
  QString cell(int row, int column) const;
  // The alignment code of a cell.
  int cell_align(int row, int column) const;
  // The report header and footer, each laid out as one continuous page.
  Document header;
  Document footer;
  double header_height_mm = 0;
  double footer_height_mm = 0;
};

// Puts each group row's labels into cells of the columns shown (hidden[k]
// for column k): a label stays in its own column when that is shown and
// holds no total; else it goes to the nearest shown column to its right,
// then to its left, that holds nothing; with no such column it is not shown.
// Labels over one column share its cell.
void place_labels(DisplayData& data, const std::vector<bool>& hidden);

// Paints page `index` with `px_per_mm` device pixels per millimetre, the page's
// top left corner at `origin` (device pixels).
void paint_page(QPainter& painter, const Document& document, int index, double px_per_mm,
                QPointF origin = QPointF());

// The installed font family a template font name stands for.
QString font_family(const std::string& template_name);
QFont make_font(const FontSpec& spec);

}  // namespace report
