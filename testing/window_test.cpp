/*
 * Builds a throwaway program folder with a data file and an open station for each test, and drives
 * the windows under test as a user would. Input helpers send events straight to the control, or to
 * the viewport of a list or grid, and then call settle(), so that queued work is done before the
 * test looks at the result. Problems met by the helpers are mostly recorded as non-fatal failures,
 * after which they return a neutral value and the test goes on. query() and execute() use the
 * station's connection while it is open and otherwise open the file themselves.
 */
#include "testing/window_test.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/db/settings.h"
#include "platform/db/setup.h"
#include "platform/ui/controls.h"
#include "platform/ui/style.h"
#include "older_build/variants.h"
#include "testing/test_files.h"

namespace harness {

namespace fs = std::filesystem;

namespace {

// The style belongs to the application, which outlives the single tests, so the first SetUp
// installs it for the whole process. It needs an existing qApp.
void install_style_once() {
  static bool installed = false;
  if (installed) return;
  ui::install_station_style(*qApp);
  installed = true;
}

// The key code is 0 and the character travels in the event's text, because QTest::keyClick takes a
// plain char and cannot carry a Chinese one.
void send_text_key(QWidget* target, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &release);
}

// Reads from the current record to the end and leaves the recordset at its end. Columns count from
// 1, and closing the handle is left to the caller.
Rows rows_of(db::Connection& database, int handle) {
  Rows rows;
  const int columns = database.field_count(handle);
  for (; !database.is_eof(handle); database.move_next(handle)) {
    std::vector<std::string> row;
    for (int c = 1; c <= columns; ++c) row.push_back(database.field(handle, c).as_text());
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

void WindowTest::SetUp() {
  install_style_once();
  std::string pattern = (fs::temp_directory_path() / "station-test-XXXXXX").string();
  // mkdtemp writes the real name over the XXXXXX in the string's own buffer. `folder` is set only
  // after it succeeds, so TearDown finds it empty after a failure and removes nothing.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder = pattern;

  // The file must exist before the station opens it below. The wrapper is needed because a fatal
  // failure inside make_data_file ends only that method.
  ASSERT_NO_FATAL_FAILURE(make_data_file(older_build));

  station.program_folder = folder;
  station.variants = older_build ? older_build::variants() : shell::Variants();
  station.data_file_password = db::data_file_password(folder);
  ASSERT_TRUE(station.database.open(station.data_file_path(), station.data_file_password))
      << station.database.last_error();
  station.own_unit_name = kUnitName;
  station.current_operator_name = kOperatorName;
  station.use_dialogs(dialogs);
  station.open_help = [this](const std::string& file) { help_opened.push_back(file); };
  station.end_program = [this] { ++program_ends; };
}

void WindowTest::TearDown() {
  // Comes first because unused answers count as failures, and HasFailure() below must already see
  // them to keep the folder.
  dialogs.verify();
  // The connection is closed before its file is removed with the folder.
  station.database.close();
  if (folder.empty()) return;
  if (HasFailure()) {
    std::fprintf(stderr, "program folder kept: %s\n", folder.c_str());
    return;
  }
  // With an error code remove_all does not throw, so a leftover folder does not fail a test that
  // passed.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

void WindowTest::show(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << window.metaObject()->className() << " not active";
  settle();
}

// Handling one event may post another, hence several rounds. Deferred deletes are sent explicitly
// because processEvents does not reliably deliver them outside a running event loop. After this
// call a control that asked for deleteLater() may be gone, so look it up again instead of keeping
// its pointer.
void WindowTest::settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The target stays the same for the whole text, even if a character moves the focus elsewhere. In
// "a李" the "a" goes through QTest::keyClick and "李" (U+674E) through send_text_key.
void WindowTest::type_text(QWidget* target, const std::string& utf8) {
  if (!target) {
    ADD_FAILURE() << "typing \"" << utf8 << "\" into no control";
    return;
  }
  const QString text = QString::fromStdString(utf8);
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() < 0x80 && c.unicode() >= 0x20) {
      QTest::keyClick(target, c.toLatin1());
    } else if (c.isHighSurrogate() && i + 1 < text.size()) {
      send_text_key(target, text.mid(i, 2));
      ++i;
    } else {
      send_text_key(target, QString(c));
    }
  }
  settle();
}

// With no focused control the target is null, which the other overload reports as a failure.
void WindowTest::type_text(const std::string& utf8) { type_text(QApplication::focusWidget(), utf8); }

void WindowTest::press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  if (!target) {
    ADD_FAILURE() << "pressing a key in no control";
    return;
  }
  QTest::keyClick(target, key, modifiers);
  settle();
}

void WindowTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  press(QApplication::focusWidget(), key, modifiers);
}

void WindowTest::click(QWidget* target) {
  if (!target) {
    ADD_FAILURE() << "clicking no control";
    return;
  }
  // A user could not click such a control, so the test fails here with the reason instead of later
  // on a missing effect.
  if (!target->isVisible() || !target->isEnabled()) {
    ADD_FAILURE() << "clicking " << target->objectName().toStdString() << ", which is "
                  << (target->isVisible() ? "disabled" : "not visible");
    return;
  }
  QTest::mouseClick(target, Qt::LeftButton);
  settle();
}

void WindowTest::double_click(QWidget* target) {
  if (!target) {
    ADD_FAILURE() << "double-clicking no control";
    return;
  }
  // A double-click by hand begins with a single click, so the control's click handling runs first.
  QTest::mouseClick(target, Qt::LeftButton);
  QTest::mouseDClick(target, Qt::LeftButton);
  settle();
}

int WindowTest::select_item(ui::ListBox* list, const std::string& text) {
  // A null list adds no failure here: find() has already recorded one when it returned null.
  if (!list) return -1;
  const int index = list->find_item(text);
  if (index < 0) {
    ADD_FAILURE() << "no item \"" << text << "\" in " << list->objectName().toStdString();
    return -1;
  }
  // visualItemRect is relative to the viewport, so the item must be scrolled into view before its
  // position is taken; otherwise the click could land outside. The viewport, not the list,
  // receives the mouse events of an item view.
  list->scrollToItem(list->item(index));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(index)).center());
  settle();
  return index;
}

void WindowTest::choose_item(ui::ListBox* list, const std::string& text) {
  if (select_item(list, text) < 0) return;
  // The position is worked out afresh, because the first click and the events after it may have
  // scrolled the list.
  const QPoint at = list->visualItemRect(list->item(list->find_item(text))).center();
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  settle();
}

int WindowTest::select_item(ui::ComboBox* combo, const std::string& text) {
  if (!combo) return -1;
  const int index = combo->find_item(text);
  if (index < 0) {
    ADD_FAILURE() << "no item \"" << text << "\" in " << combo->objectName().toStdString();
    return -1;
  }
  // The index is set directly, without opening the drop-down. Choosing the item that is already
  // current therefore emits no currentIndexChanged.
  combo->setCurrentIndex(index);
  settle();
  return index;
}

std::vector<std::string> WindowTest::items(const ui::CheckListBox* list) {
  std::vector<std::string> texts;
  if (!list) return texts;
  for (int i = 0; i < list->count(); ++i) texts.push_back(list->item_text(i));
  return texts;
}

void WindowTest::tick_item(ui::CheckListBox* list, const std::string& text, bool ticked) {
  if (!list) {
    ADD_FAILURE() << "ticking \"" << text << "\" in no list";
    return;
  }
  const int index = list->find_item(text);
  if (index < 0) {
    ADD_FAILURE() << "no item \"" << text << "\" in " << list->objectName().toStdString();
    return;
  }
  // A click flips the tick, so clicking an item already in the wanted state would undo it.
  if (list->is_ticked(index) == ticked) return;
  list->scrollToItem(list->item(index));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(index)).center());
  settle();
  EXPECT_EQ(list->is_ticked(index), ticked) << "the click did not tick \"" << text << "\"";
}

std::vector<std::string> WindowTest::ticked_items(const ui::CheckListBox* list) {
  std::vector<std::string> texts;
  if (!list) return texts;
  for (int i : list->ticked_indexes()) texts.push_back(list->item_text(i));
  return texts;
}

std::vector<std::string> WindowTest::items(const ui::ListBox* list) {
  std::vector<std::string> texts;
  if (!list) return texts;
  for (int i = 0; i < list->count(); ++i) texts.push_back(list->item_text(i));
  return texts;
}

std::vector<std::string> WindowTest::items(const ui::ComboBox* combo) {
  std::vector<std::string> texts;
  if (!combo) return texts;
  for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->item_text(i));
  return texts;
}

namespace {

// The cell's centre in the grid's viewport, scrolled into view; false (and
// a failure) outside the grid.
bool cell_point(ui::Grid* grid, int row, int column, QPoint* at) {
  if (!grid) {
    ADD_FAILURE() << "no grid";
    return false;
  }
  // Rows and columns count from 0: a grid of 3 rows takes 0 to 2.
  if (row < 0 || row >= grid->rowCount() || column < 0 || column >= grid->columnCount()) {
    ADD_FAILURE() << "no cell (" << row << ", " << column << ") in " << grid->objectName().toStdString();
    return false;
  }
  const QModelIndex index = grid->model()->index(row, column);
  grid->scrollTo(index);
  *at = grid->visualRect(index).center();
  return true;
}

// The check for methods that only read: it takes a const grid and, unlike cell_point, scrolls
// nothing.
bool has_cell(const ui::Grid* grid, int row, int column) {
  if (!grid) {
    ADD_FAILURE() << "no grid";
    return false;
  }
  if (row < 0 || row >= grid->rowCount() || column < 0 || column >= grid->columnCount()) {
    ADD_FAILURE() << "no cell (" << row << ", " << column << ") in " << grid->objectName().toStdString();
    return false;
  }
  return true;
}

}  // namespace

void WindowTest::click_cell(ui::Grid* grid, int row, int column) {
  QPoint at;
  if (!cell_point(grid, row, column, &at)) return;
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  settle();
}

void WindowTest::double_click_cell(ui::Grid* grid, int row, int column) {
  QPoint at;
  if (!cell_point(grid, row, column, &at)) return;
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
  settle();
}

void WindowTest::right_click_cell(ui::Grid* grid, int row, int column) {
  QPoint at;
  if (!cell_point(grid, row, column, &at)) return;
  const QPoint global = grid->viewport()->mapToGlobal(at);
  // Press and release are sent apart, with the queue emptied between them, so that whatever the
  // press sets off has happened before the release. The `buttons` argument holds the state after
  // the event: the right button on the press, none on the release. No QContextMenuEvent is sent.
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(grid->viewport(), &press);
  settle();
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(grid->viewport(), &release);
  settle();
}

std::string WindowTest::cell_text(const ui::Grid* grid, int row, int column) {
  return has_cell(grid, row, column) ? grid->cell(row, column) : std::string();
}

long long WindowTest::cell_colour(const ui::Grid* grid, int row, int column) {
  // -1 stands for a cell outside the grid, for which has_cell has already recorded the failure.
  return has_cell(grid, row, column) ? grid->cell_text_colour(row, column) : -1;
}

bool WindowTest::cell_ticked(const ui::Grid* grid, int row, int column) {
  if (!has_cell(grid, row, column)) return false;
  EXPECT_TRUE(grid->is_check_cell(row, column)) << "cell (" << row << ", " << column << ") has no check box";
  return grid->is_ticked(row, column);
}

Rows WindowTest::grid_rows(const ui::Grid* grid) {
  Rows rows;
  if (!grid) {
    ADD_FAILURE() << "no grid";
    return rows;
  }
  for (int r = 0; r < grid->rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < grid->columnCount(); ++c) row.push_back(grid->cell(r, c));
    rows.push_back(std::move(row));
  }
  return rows;
}

void WindowTest::choose_menu_item(QMenu* menu, const std::string& name) {
  if (!menu) {
    ADD_FAILURE() << "choosing \"" << name << "\" in no menu";
    return;
  }
  QAction* chosen = nullptr;
  // Only the menu's own items are searched, not those of submenus; if two share a name, the last
  // one is taken.
  for (QAction* action : menu->actions())
    if (action->objectName().toStdString() == name) chosen = action;
  if (!chosen) {
    ADD_FAILURE() << "no item \"" << name << "\" in the menu " << menu->objectName().toStdString();
    return;
  }
  if (!menu->isVisible()) ADD_FAILURE() << "the menu " << menu->objectName().toStdString() << " is not shown";
  // The menu is closed and its events have run before the item is triggered, so a window the item
  // opens does not compete with a pop-up. Triggering a disabled item does nothing.
  menu->hide();
  settle();
  chosen->trigger();
  settle();
}

Rows WindowTest::query(const std::string& sql, const db::Params& params) {
  // Declared outside the `if` because `database` may point to it until the end of the method.
  db::Connection own;
  db::Connection* database = &station.database;
  if (!database->is_open()) {
    if (!own.open(path("sgdat.dat"), db::data_file_password(folder))) {
      ADD_FAILURE() << "cannot open the data file to read: " << own.last_error();
      return {};
    }
    database = &own;
  }
  const int handle = database->query(sql, params);
  // Handle 0 means the query failed. The empty result returned then looks like a query without
  // rows; the recorded failure tells them apart.
  if (handle == 0) {
    ADD_FAILURE() << "query failed: " << sql << ": " << database->last_error();
    return {};
  }
  Rows rows = rows_of(*database, handle);
  database->close_recordset(handle);
  return rows;
}

void WindowTest::execute(const std::string& sql, const db::Params& params) {
  db::Connection own;
  db::Connection* database = &station.database;
  if (!database->is_open()) {
    if (!own.open(path("sgdat.dat"), db::data_file_password(folder))) {
      ADD_FAILURE() << "cannot open the data file to write: " << own.last_error();
      return;
    }
    database = &own;
  }
  EXPECT_TRUE(database->execute(sql, params)) << sql << ": " << database->last_error();
}

void WindowTest::make_data_file(bool older_schema) {
  // A missing file is no error for remove, so this serves both the first call from SetUp and a
  // later replacement.
  fs::remove(path("sgdat.dat"));
  db::NewDataFile new_file;
  new_file.unit_name = kUnitName;
  new_file.operator_name = kOperatorName;
  new_file.operator_password = kOperatorPassword;
  new_file.older_schema = older_schema;
  std::string error;
  ASSERT_TRUE(db::create_data_file(path("sgdat.dat"), new_file, &error)) << error;
}

// An absolute name replaces the folder instead of being joined to it, so names should be relative.
std::string WindowTest::path(const std::string& name) const { return (fs::path(folder) / name).string(); }

bool WindowTest::exists(const std::string& name) const {
  std::error_code ignored;
  return fs::exists(path(name), ignored);
}

std::string WindowTest::read_file(const std::string& name) const { return test_files::read_bytes(path(name)); }

void WindowTest::write_file(const std::string& name, const std::string& bytes) const {
  const fs::path p = path(name);
  std::error_code ignored;
  // Missing parent folders are created, so "a/b.txt" works without "a". An error is ignored here
  // because the write below would then fail and report it.
  fs::create_directories(p.parent_path(), ignored);
  EXPECT_TRUE(test_files::write_bytes(p.string(), bytes)) << "cannot write " << p;
}

std::vector<std::string> WindowTest::list_folder(const std::string& name) const {
  return test_files::folder_entries(path(name));
}

}  // namespace harness
