/*
 * Runs a borderless list as a blocking call. show_pick_list() fills and sizes the pop-up, shows it
 * and waits in a nested event loop. A pick goes from the list through pick(), whose signal copies
 * the item into the caller's local result before the pop-up closes. Closing deletes the pop-up,
 * and its destroyed signal ends the wait, with or without a pick.
 */
#include "shell/windows/pick_list.h"

#include "platform/ui/layout.h"

#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

#include "platform/text/text.h"

namespace shell {

QSize pick_list_size(const std::vector<PickItem>& items) {
  std::size_t longest = 0;
  for (const PickItem& item : items) longest = std::max(longest, text::gbk_length(item.text));
  // Seven bytes give 56, under 60, so the width is the fixed 62; eight give 64 and so 69. Three
  // items make the height 65.
  const long long text_width = 8 * static_cast<long long>(longest);
  const long long width = text_width >= 60 ? text_width + 5 : 62;
  const long long height = 20 * static_cast<long long>(items.size()) + 5;
  // Both sides are capped at 32768 while still 64-bit, so a huge list cannot overflow the int.
  return QSize(static_cast<int>(std::min<long long>(width, 1 << 15)),
               static_cast<int>(std::min<long long>(height, 1 << 15)));
}

PickListPopup::PickListPopup(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName("PickListPopup");
  setAttribute(Qt::WA_DeleteOnClose);
  ui::place_controls(this, {{列表框1, "列表框1", "", 0, 0, 192, 242}});
  列表框1->setUniformItemSizes(true);
  connect(列表框1, &ui::ListBox::item_chosen, this, [this](int index) { pick(index); });
  resize(192, 242);
}

void PickListPopup::pick(int index) {
  // A row outside the list is ignored and the pop-up stays open.
  if (index < 0 || index >= 列表框1->count()) return;
  picked_ = {列表框1->item_text(index), 列表框1->item_value(index)};
  emit item_picked(picked_);
  close();
}

void PickListPopup::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  列表框1->setGeometry(0, 0, std::max(0, width() - 2), std::max(0, height() - 2));
}

void PickListPopup::keyPressEvent(QKeyEvent* event) {
  // Not QWidget's: it closes a pop-up on Esc. Only a pick or a click
  // elsewhere ends this one.
  event->accept();
}

bool PickListPopup::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate) {
    close();
    return true;
  }
  return QWidget::event(event);
}

PickItem show_pick_list(ScreenPoint at, const std::vector<PickItem>& items, QWidget* parent) {
  QPointer<PickListPopup> popup = new PickListPopup(parent);
  popup->列表框1->clear();
  for (const PickItem& item : items) {
    const int row = popup->列表框1->add_item(item.text, item.value);
    popup->列表框1->item(row)->setSizeHint(QSize(0, 20));
  }
  const QSize size = pick_list_size(items);
  popup->setGeometry(at.left, at.top, size.width(), size.height());

  PickItem picked{"", -1};
  QEventLoop wait;
  // The item is copied here because the pop-up that holds it is gone by the time the wait returns.
  QObject::connect(popup.data(), &PickListPopup::item_picked, &wait, [&picked](const PickItem& item) { picked = item; });
  QObject::connect(popup.data(), &QObject::destroyed, &wait, &QEventLoop::quit);
  popup->show();
  popup->列表框1->setFocus(Qt::PopupFocusReason);
  // If the pop-up had already gone, its destroyed signal would have come before the loop started
  // and nothing would end the wait.
  if (popup) wait.exec();
  // The wait can also end because the program is ending: one pop-up at a time.
  delete popup.data();
  return picked;
}

}  // namespace shell
