#include "tickets/windows/ticket_pick_list.h"

#include <QKeyEvent>

#include <algorithm>
#include <utility>

namespace tickets {

TicketPickList::TicketPickList(ui::ListBox* list, int window_height,
                               std::function<void(ui::EditBox& target, int index)> on_pick)
    : list_(list), window_height_(window_height), on_pick_(std::move(on_pick)) {
  list_->setFocusPolicy(Qt::ClickFocus);
  list_->setFrameStyle(QFrame::Box | QFrame::Plain);
  list_->setLineWidth(1);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->hide();
  list_->set_key_down_handler([this](QKeyEvent& event) {
    if (event.key() != Qt::Key_Escape || event.modifiers() != Qt::NoModifier) return true;
    leave();
    return false;
  });
  QObject::connect(list_, &ui::ListBox::item_chosen, list_, [this](int index) {
    if (target_ && index >= 0 && on_pick_) on_pick_(*target_, index);
  });
  QObject::connect(list_, &ui::ListBox::lost_focus, list_, [this] { list_->hide(); });
}

void TicketPickList::show(ui::EditBox* target, const std::vector<std::string>& items, int left, int top) {
  std::vector<Item> list;
  list.reserve(items.size());
  for (const std::string& item : items) list.push_back({item, 0});
  show(target, list, left, top, target->width());
}

void TicketPickList::show(ui::EditBox* target, const std::vector<Item>& items, int left, int top, int width) {
  list_->clear();
  for (const Item& item : items) {
    list_->item(list_->add_item(item.text, item.value))->setSizeHint(QSize(width - 4, kItemHeight));
  }
  // Rows of 23 pixels inside the list's border, kept inside the window; a
  // longer list scrolls.
  const int rows = std::max<int>(1, static_cast<int>(items.size()));
  const int border = 2 * list_->frameWidth();
  const int height = std::min(rows * kItemHeight + border, std::max(kItemHeight + border, window_height_ - top - 4));
  list_->setGeometry(left, top, width, height);
  list_->set_selected_index(0);
  target_ = target;
  list_->show();
  list_->raise();
  list_->setFocus(Qt::OtherFocusReason);
}

void TicketPickList::leave() {
  // Nothing picked, as when the list loses the focus; the clerk goes on past
  // the box the list serves, as a pick would take him. Back in that box, the
  // list would open again.
  QWidget* next = target_ ? ui::next_tab_stop(target_) : nullptr;
  if (next && next != list_) {
    next->setFocus(Qt::TabFocusReason);
  } else {
    list_->hide();
  }
}

}  // namespace tickets
