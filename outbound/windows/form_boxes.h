// What the outbound windows' forms share: boxes made editable (white) or
// read-only (the face colour a read-only box has by default) together, Enter
// moving on to the next box, and grids that find a row by its ID.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

namespace outbound {

// The background of a box while it may be typed in.
inline constexpr long long kEditableBackColour = 16777215;

void set_editable(ui::EditBox& box, bool editable);
void set_editable(const std::vector<ui::EditBox*>& boxes, bool editable);

// Enter in each of the window's edit boxes moves the focus on (as Tab).
void enter_moves_on(QWidget& window);

// The data row whose column 0 holds the ID; -1 when none.
int row_of_id(const ui::Grid& grid, long long id);

// The ID in column 0 of a data row; 0 (never a key of the data file, whose
// keys start at 1) for anything that is no data row.
long long id_of_row(const ui::Grid& grid, int row);

}  // namespace outbound
