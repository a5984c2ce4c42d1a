// The fixture of every window test.
//
// Each test gets a temporary program folder holding a fresh data file (unit
// name kUnitName, one operator kOperatorName / kOperatorPassword, the
// default data-file password), and a Station on it as after a start and a
// login: the connection open, own_unit_name and current_operator_name set,
// the scripted dialogs installed, the help hook and the program's end
// recorded instead of acted on. The folder is removed after the test (kept,
// and its path printed, when the test failed).
//
//   class OperatorsTest : public harness::WindowTest {};
//   TEST_F(OperatorsTest, AddsAnOperator) {
//     shell::SystemSettingsWindow window(station, {});
//     show(window);                                   // shown and active
//     click(find<ui::Button>(&window, "按钮_添加用户"));
//     type_text(find<ui::EditBox>(&window, "编辑框_检斤员姓名"), "李四");
//     dialogs.expect_message("添加检斤员失败");       // script before acting
//     click(find<ui::Button>(&window, "按钮_确认"));
//     EXPECT_EQ(query("select 检斤员 from 检斤员"), (Rows{{"张三"}, {"李四"}}));
//   }
//
// find<T>(window, name) fails the test (and returns null) when the window
// has no control of that object name and type. The input helpers deliver
// real key and mouse events and then let queued events run, so focus moves
// (Enter -> Tab) have landed when they return. TearDown fails the test for
// every scripted answer left unused.
#pragma once

#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "testing/scripted_dialogs.h"
#include "shell/windows/station.h"

class QMenu;

namespace ui {
class CheckListBox;
class ComboBox;
class Grid;
class ListBox;
}  // namespace ui

namespace harness {

using Rows = std::vector<std::vector<std::string>>;

class WindowTest : public ::testing::Test {
 public:
  static constexpr const char* kUnitName = "测试粮库";
  static constexpr const char* kOperatorName = "张三";
  static constexpr const char* kOperatorPassword = "zs1234";

 protected:
  void SetUp() override;
  void TearDown() override;

  // ---- finding controls ------------------------------------------------------

  template <class T>
  T* find(QWidget* window, const std::string& name) {
    T* control = window ? window->findChild<T*>(QString::fromStdString(name)) : nullptr;
    if (!control) {
      ADD_FAILURE() << "no " << T::staticMetaObject.className() << " named \"" << name << "\" in "
                    << (window ? window->metaObject()->className() : "(no window)");
    }
    return control;
  }

  // ---- driving windows -----------------------------------------------------------

  // Shows the window and waits until it is active (focus events need that).
  void show(QWidget& window);
  // Lets queued events run (a queued Tab, a deferred delete ...).
  void settle();
  // Types text into the control (Chinese included), key by key.
  void type_text(QWidget* target, const std::string& utf8);
  // Types into whatever has the focus.
  void type_text(const std::string& utf8);
  void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);  // to the focus
  void click(QWidget* target);
  void double_click(QWidget* target);
  // Selects the item (as a click on it does); -1 when there is no such item.
  int select_item(ui::ListBox* list, const std::string& text);
  // Chooses the item by a double-click on it.
  void choose_item(ui::ListBox* list, const std::string& text);
  // Selects the combo box item; -1 when there is no such item.
  int select_item(ui::ComboBox* combo, const std::string& text);
  // The texts of a list's items.
  std::vector<std::string> items(const ui::ListBox* list);
  std::vector<std::string> items(const ui::ComboBox* combo);
  std::vector<std::string> items(const ui::CheckListBox* list);
  // Ticks (or unticks) the item by a click on it when its tick differs.
  void tick_item(ui::CheckListBox* list, const std::string& text, bool ticked = true);
  // The texts of the ticked items, in list order.
  std::vector<std::string> ticked_items(const ui::CheckListBox* list);

  // Grids: a cell clicked with the left button (scrolled into view first),
  // double-clicked, or the right button pressed and released over it; and
  // what a cell shows. A cell outside the grid fails the test.
  void click_cell(ui::Grid* grid, int row, int column);
  void double_click_cell(ui::Grid* grid, int row, int column);
  void right_click_cell(ui::Grid* grid, int row, int column);
  std::string cell_text(const ui::Grid* grid, int row, int column);
  long long cell_colour(const ui::Grid* grid, int row, int column);  // Windows value
  bool cell_ticked(const ui::Grid* grid, int row, int column);
  // Every data row's texts.
  Rows grid_rows(const ui::Grid* grid);
  // Chooses a pop-up menu's item by its object name, as a click on it
  // does: the menu closes, then the item runs.
  void choose_menu_item(QMenu* menu, const std::string& name);

  // ---- the data file and the folder --------------------------------------------------

  // Rows of a query, every field as text; fails the test when the query
  // fails. Runs on the station's connection, or on a connection of its own
  // when that one is closed (after the stop sequence).
  Rows query(const std::string& sql, const db::Params& params = {});
  // One statement on the data file; fails the test when it fails.
  void execute(const std::string& sql, const db::Params& params = {});

  // A path in the program folder.
  std::string path(const std::string& name) const;
  bool exists(const std::string& name) const;
  std::string read_file(const std::string& name) const;
  void write_file(const std::string& name, const std::string& bytes) const;
  // The names in a folder of the program folder (sorted); empty when missing.
  std::vector<std::string> list_folder(const std::string& name) const;
  // A fresh data file of the fixture (its unit and operator) at
  // sgdat.dat in the program folder, of the older or the newer schema, in
  // place of one there; fails the test when it cannot be made.
  void make_data_file(bool older_schema);

  // Set before SetUp runs (a derived fixture's SetUp): the fresh data file
  // gets the older build's schema, and the station the older variants.
  bool older_build = false;

  std::string folder;  // the program folder
  ui::ScriptedDialogs dialogs;
  shell::Station station;
  std::vector<std::string> help_opened;  // paths given to the help hook
  int program_ends = 0;                  // calls of the end hook
};

}  // namespace harness
