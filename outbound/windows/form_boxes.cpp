/*
 * Switches edit boxes between typing and reading, and translates between grid rows and the IDs in
 * their first column.
 */
#include "outbound/windows/form_boxes.h"

#include <QPalette>

#include "platform/text/text.h"
#include "platform/ui/colour.h"

namespace outbound {

void set_editable(ui::EditBox& box, bool editable) {
  box.setReadOnly(!editable);
  box.setPalette(QPalette());  // back to the inherited colours
  if (editable) {
    box.set_back_colour(kEditableBackColour);
  } else {
    // Read after the palette reset above, so a white background from an earlier call can't be
    // picked up as the read-only colour.
    box.set_back_colour(ui::to_windows_colour(box.palette().color(QPalette::Window)));
  }
}

void set_editable(const std::vector<ui::EditBox*>& boxes, bool editable) {
  for (ui::EditBox* box : boxes) set_editable(*box, editable);
}

void enter_moves_on(QWidget& window) {
  for (ui::EditBox* box : window.findChildren<ui::EditBox*>()) box->set_enter_to_tab(true);
}

int row_of_id(const ui::Grid& grid, long long id) {
  // Cells hold text, so the ID is converted once and compared as text.
  const std::string key = std::to_string(id);
  for (int row = 0; row < grid.rowCount(); ++row) {
    if (grid.cell(row, 0) == key) return row;
  }
  return -1;
}

long long id_of_row(const ui::Grid& grid, int row) {
  if (row < 0 || row >= grid.rowCount()) return 0;
  return text::text_to_integer(grid.cell(row, 0));
}

}  // namespace outbound
