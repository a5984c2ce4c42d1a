// The pick-list pop-up: a borderless list that drops down under an edit box
// and hands back the item the user picks.
#pragma once

#include <QSize>
#include <QWidget>

#include <vector>

#include "platform/ui/controls.h"
#include "shell/windows/station.h"

namespace shell {

// The pop-up's size for these items: width 8 x L + 5 pixels for the
// longest text of L GBK bytes (62 when 8 x L is under 60), height 20 per
// item + 5.
QSize pick_list_size(const std::vector<PickItem>& items);

class PickListPopup : public QWidget {
  Q_OBJECT
 public:
  explicit PickListPopup(QWidget* parent);

  ui::ListBox* 列表框1;

  // The item picked; {"", -1} until one is.
  const PickItem& picked() const { return picked_; }

 signals:
  // An item was picked, just before the pop-up closes.
  void item_picked(const shell::PickItem& item);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void pick(int index);
  PickItem picked_{"", -1};
};

// Shows the pop-up with its top-left corner at `at` (screen pixels), parented
// to the caller's window, and waits (handling events) until it closes: by a
// pick (double-click or Enter on an item) or by losing the activation (a
// click elsewhere). Returns the item picked, or {"", -1}. The caller's
// window may close meanwhile; the pop-up then closes with it.
PickItem show_pick_list(ScreenPoint at, const std::vector<PickItem>& items, QWidget* parent);

}  // namespace shell
