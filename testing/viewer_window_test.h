// The fixture of the window tests that read a report viewer: its rows, the
// keys of its records and its header as shown, and a real double-click on a
// row. Header-only; its tests link the report engine themselves.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTableView>

#include <string>
#include <vector>

#include "platform/report/display_viewer.h"
#include "testing/window_test.h"

namespace harness {

class ViewerWindowTest : public WindowTest {
 protected:
  // The rows as the viewer shows them (shown columns only).
  static Rows shown_rows(const report::DisplayViewer* viewer) {
    Rows rows;
    for (int r = 0; r < viewer->row_count(); ++r) rows.push_back(viewer->row_texts(r));
    return rows;
  }

  // The keys (column 0) of the record rows.
  static std::vector<std::string> keys(report::DisplayViewer* viewer) {
    std::vector<std::string> out;
    const int current = viewer->current_row();
    for (int r = 0; r < viewer->row_count(); ++r) {
      viewer->set_current_row(r);
      if (viewer->current_record() >= 0) out.push_back(viewer->column0_text());
    }
    viewer->set_current_row(current);
    return out;
  }

  // The texts of the report header as the viewer shows it.
  static std::vector<std::string> header(const report::DisplayViewer* viewer) {
    return viewer->data().header.page_texts(0);
  }

  // The events of a real double-click at a point of the viewer's grid (a
  // row's first shown cell, or below the rows when `row` is past them).
  void double_click_row(report::DisplayViewer* viewer, int row) {
    QTableView* grid = viewer->grid();
    QPointF point(20, 10);
    if (row < grid->model()->rowCount()) {
      int column = 0;
      while (column < grid->model()->columnCount() && grid->isColumnHidden(column)) ++column;
      const QModelIndex index = grid->model()->index(row, column);
      grid->scrollTo(index);
      point = grid->visualRect(index).center();
    }
    const QPointF global = grid->viewport()->mapToGlobal(point);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      const bool down = type != QEvent::MouseButtonRelease;
      QMouseEvent event(type, point, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(grid->viewport(), &event);
    }
    settle();
  }
};

}  // namespace harness
