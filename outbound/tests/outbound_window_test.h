// What the outbound window tests share: clicking grid rows, reading grids,
// acting on the pick-list pop-up while a window waits for it, and a fault in
// chosen statements of the station's data connection.
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls.h"
#include "shell/windows/pick_list.h"
#include "testing/test_data_file.h"
#include "testing/window_test.h"

namespace outbound_test {

class OutboundWindowTest : public harness::WindowTest {
 protected:
  // A click on the row's first cell, as the clerk makes it.
  void click_row(ui::Grid* grid, int row) {
    ASSERT_NE(grid, nullptr);
    ASSERT_LT(row, grid->rowCount());
    grid->scrollToItem(grid->item(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 0)).center());
    settle();
  }

  static harness::Rows grid_rows(const ui::Grid* grid) {
    harness::Rows rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < grid->columnCount(); ++c) row.push_back(grid->cell(r, c));
      rows.push_back(row);
    }
    return rows;
  }

  static std::vector<std::string> grid_captions(const ui::Grid* grid) {
    std::vector<std::string> captions;
    for (int c = 0; c < grid->columnCount(); ++c) {
      captions.push_back(grid->horizontalHeaderItem(c)->text().toStdString() + " " +
                         std::to_string(grid->columnWidth(c)));
    }
    return captions;
  }

  // Runs `act` on the pick-list pop-up once it is up, while the window waits
  // for it; `shown` tells whether it came up.
  void when_pick_list_shown(std::function<void(shell::PickListPopup&)> act, bool* shown = nullptr) {
    if (shown) *shown = false;
    QTimer::singleShot(0, qApp, [act, shown] {
      auto* popup = qobject_cast<shell::PickListPopup*>(QApplication::activePopupWidget());
      if (!popup) return;
      if (shown) *shown = true;
      act(*popup);
    });
  }

  // Picks the item with this text from the pop-up; the item texts it offered
  // are kept in `offered`.
  void pick_from_list(const std::string& text, std::vector<std::string>* offered = nullptr) {
    when_pick_list_shown([this, text, offered](shell::PickListPopup& popup) {
      if (offered) *offered = items(popup.列表框1);
      choose_item(popup.列表框1, text);
    });
  }

  // Closes the pop-up by a click beside it, choosing nothing.
  void pick_nothing(QWidget& window, std::vector<std::string>* offered = nullptr) {
    when_pick_list_shown([this, &window, offered](shell::PickListPopup& popup) {
      if (offered) *offered = items(popup.列表框1);
      QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(window.width() - 5, window.height() - 5));
      settle();
    });
  }

  // Statements of the station's connection that hold `part` fail.
  void refuse(std::string part) {
    station.database.set_statement_hook(
        [part](std::string_view statement) { return statement.find(part) == std::string_view::npos; });
  }
  void refuse_nothing() { station.database.set_statement_hook({}); }

  // A statement on a connection of our own, below the data layer (a trigger
  // that makes a step fail on purpose).
  void raw(const std::string& sql) {
    test_data::raw_exec(path("sgdat.dat"), sql);
  }

  // Where the window's editable boxes stand: white, or read-only.
  static bool editable_and_white(const ui::EditBox* box) {
    return !box->isReadOnly() && box->palette().color(QPalette::Base) == QColor(255, 255, 255);
  }
  static bool read_only_and_default(const ui::EditBox* box) {
    return box->isReadOnly() && box->palette().color(QPalette::Base) != QColor(255, 255, 255) &&
           box->palette().color(QPalette::Base) == QApplication::palette(box).color(QPalette::Window);
  }
};

}  // namespace outbound_test
