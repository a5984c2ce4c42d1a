#include "tickets/windows/manual_weight_dialog.h"

#include <QKeyEvent>

#include <utility>

#include "shell/windows/station.h"

namespace tickets {

namespace {

bool is_left_or_right(const QKeyEvent& event) {
  return event.key() == Qt::Key_Left || event.key() == Qt::Key_Right;
}

}  // namespace

ManualWeightDialog::ManualWeightDialog(shell::Station& station, QWidget* parent, std::function<void()> on_confirm)
    : shell::StationWindow(station, parent), on_confirm_(std::move(on_confirm)) {
  setObjectName("ManualWeightDialog");
  setWindowTitle("秤重值手工输入");
  set_design_size(kDesignWidth, kDesignHeight);
  // Esc is the close box, which counts as 取消.
  set_escape_closes(true);

  place_controls({
      {编辑框1, "编辑框1", "", 20, 16, 344, 68},
      {按钮1, "按钮1", "确认", 84, 108, 96, 36},
      {按钮2, "按钮2", "取消", 204, 108, 96, 36},
  });
  // A weight is read across the weighbridge office: large digits.
  QFont big = 编辑框1->font();
  big.setPixelSize(40);
  编辑框1->setFont(big);
  // Enter in the box goes on to 确认, as in every data-entry box.
  编辑框1->set_enter_to_tab(true);

  connect(按钮1, &QPushButton::clicked, this, [this] { accept_manual_weight(); });
  connect(按钮2, &QPushButton::clicked, this, [this] { cancel_manual_weight(); });
  // Left and Right go to the other button; Qt would move the focus once
  // more on its own, so these keys end here.
  按钮1->set_key_down_handler([this](QKeyEvent& event) {
    if (ui::is_enter(event)) {
      accept_manual_weight();
      return false;
    }
    if (is_left_or_right(event)) {
      按钮2->setFocus(Qt::OtherFocusReason);
      return false;
    }
    return true;
  });
  按钮2->set_key_down_handler([this](QKeyEvent& event) {
    if (ui::is_enter(event)) {
      cancel_manual_weight();
      return false;
    }
    if (is_left_or_right(event)) {
      按钮1->setFocus(Qt::OtherFocusReason);
      return false;
    }
    return true;
  });
  编辑框1->setFocus(Qt::OtherFocusReason);
}

void ManualWeightDialog::accept_manual_weight() {
  // An empty box takes nothing, as the opener sees it.
  const std::string typed = 编辑框1->text_utf8();
  typed_weight_ = typed.empty() ? std::nullopt : std::optional<std::string>(typed);
  if (on_confirm_) on_confirm_();
  accept();
}

void ManualWeightDialog::cancel_manual_weight() {
  typed_weight_.reset();
  reject();
}

std::optional<std::string> take_manual_weight(shell::Station& station, QWidget& opener,
                                              std::function<void()> on_confirm) {
  ManualWeightDialog dialog(station, &opener, std::move(on_confirm));
  station.dialogs().run_modal(dialog);
  return dialog.typed_weight();
}

}  // namespace tickets
