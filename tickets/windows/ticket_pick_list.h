// The purchase ticket window's pop-up list: its list box 列表框, hidden until
// a box opens it, dropped at a given place with rows of 23 pixels, and
// handing the item chosen (double-click or Enter) to the window for the box
// that opened it. Losing the focus hides it; Esc leaves it without a pick,
// the focus going on past that box as a pick would take it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

namespace tickets {

class TicketPickList {
 public:
  static constexpr int kItemHeight = 23;

  struct Item {
    std::string text;
    long long value = 0;
  };

  // `list` is the window's 列表框 (hidden from here on); a longer list
  // scrolls within `window_height`. `on_pick` gets the box that opened the
  // list and the index of the item chosen.
  TicketPickList(ui::ListBox* list, int window_height,
                 std::function<void(ui::EditBox& target, int index)> on_pick);

  // Fills the list, places it at (left, top) with `width` (the target's for
  // texts alone), selects the first item and gives it the focus.
  void show(ui::EditBox* target, const std::vector<Item>& items, int left, int top, int width);
  void show(ui::EditBox* target, const std::vector<std::string>& items, int left, int top);
  void hide() { list_->hide(); }
  void clear() { list_->clear(); }

  // The box that opened the list last (ticket_list_target), which receives
  // the item chosen.
  ui::EditBox* target() const { return target_; }
  void set_target(ui::EditBox* target) { target_ = target; }

 private:
  void leave();

  ui::ListBox* list_;
  int window_height_;
  std::function<void(ui::EditBox&, int)> on_pick_;
  ui::EditBox* target_ = nullptr;
};

}  // namespace tickets
