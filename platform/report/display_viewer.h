// The display viewer: a report's rows in a grid, with the report header above
// and the report footer below it.
#pragma once

#include "platform/report/detail/document.h"

#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

class QScrollArea;
class QTableView;

namespace report {

class DisplayModel;
class DocumentCanvas;

class DisplayViewer : public QWidget {
  Q_OBJECT
 public:
  explicit DisplayViewer(QWidget* parent = nullptr);
  ~DisplayViewer() override;

  // The report shown; it must outlive the viewer (or be detached with null).
  void attach(Report* report);
  Report* report() const { return report_; }

  // Runs the report and shows its rows (start and refresh do the same; the
  // current row goes back to the first record).
  void start();
  void refresh();

  // Hides the report's column of that name; false when there is none.
  bool hide_column(std::string_view name);
  // The text of column 0 (the first column of the detail grid, shown or
  // not) of the current row; "" when the current row is not a record.
  std::string column0_text() const;
  // The record index of the current row, -1 when it is not a record.
  int current_record() const;
  int current_row() const;
  void set_current_row(int row);

  // The grid as shown: its rows (records, group headers and footers) and the
  // texts of the visible columns.
  int row_count() const;
  std::vector<std::string> row_texts(int row) const;
  std::vector<std::string> visible_titles() const;
  const DisplayData& data() const { return data_; }

  // Calls a viewer method by name: "ShowColumnVisibleDlg" opens the
  // column-visibility dialog. False for an unknown name.
  bool call(std::string_view method);
  // The column-visibility dialog (object name "ShowColumnVisibleDlg"): a
  // check list of the columns; OK shows the ticked ones and hides the rest.
  int show_column_visible_dialog();

  // Display option 1: the current row is selected as a whole row (otherwise
  // single cells are).
  void set_display_option(int value);
  // Re-applies the report's column visibility and widths to the grid.
  void update_columns();

  // How the column dialog runs; unset: as the attached report runs its
  // dialogs (Report::set_dialog_runner).
  void set_dialog_runner(DialogRunner runner) { dialog_runner_ = std::move(runner); }
  QTableView* grid() const { return grid_; }

 signals:
  // A record row was double-clicked.
  void row_activated();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void show_data();
  void shown();  // the grid's columns, current row and layout for new rows
  void lay_out();

  Report* report_ = nullptr;
  DisplayData data_;
  DialogRunner dialog_runner_;
  QScrollArea* header_area_ = nullptr;
  DocumentCanvas* header_ = nullptr;
  DocumentCanvas* footer_ = nullptr;
  QTableView* grid_ = nullptr;
  DisplayModel* model_ = nullptr;
};

}  // namespace report
