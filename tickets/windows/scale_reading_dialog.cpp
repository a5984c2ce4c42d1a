/*
 * Shows the scale's live readings in a modal dialog and hands one back as text when the clerk
 * confirms it. take_scale_weight drives the sequence: build the dialog, open the port, and run the
 * dialog only if that worked. Bytes from the port pass through frames_ to show_reading, whose text
 * feeds the steadiness state that switches 确认_按钮 on and off. Closing goes through done(), which
 * shuts the port and keeps a weight only for an accepted result.
 */
#include "tickets/windows/scale_reading_dialog.h"

#include <QKeyEvent>

#include "platform/ui/colour.h"
#include "shell/windows/station.h"
#include "tickets/scale_files.h"
#include "tickets/windows/scale_port.h"

namespace tickets {

namespace {

constexpr int kButtonTop = 130;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 36;

}  // namespace

ScaleSteadiness& scale_steadiness(shell::Station& station) { return station.group<ScaleSteadiness>(); }

ScaleReadingDialog::ScaleReadingDialog(shell::Station& station, QWidget* opener)
    : shell::StationWindow(station, opener), steadiness_(scale_steadiness(station)) {
  setObjectName("ScaleReadingDialog");
  setWindowTitle("电子秤显示器");
  set_design_size(kDesignWidth, kDesignHeight);
  // Esc is the close box, which counts as 取消.
  set_escape_closes(true);

  place_controls({
      {标签1, "标签1", "0", 11, 12, 344, 104},
      {确认_按钮, "确认_按钮", "确  认", 73, kButtonTop, kButtonWidth, kButtonHeight},
      {取消_按钮, "取消_按钮", "取  消", 193, kButtonTop, kButtonWidth, kButtonHeight},
  });
  // A scale's display: large digits on a dark panel.
  QFont digits = 标签1->font();
  digits.setPixelSize(72);
  digits.setBold(true);
  标签1->setFont(digits);
  标签1->setAlignment(Qt::AlignCenter);
  标签1->setFrameShape(QFrame::Panel);
  标签1->setFrameShadow(QFrame::Sunken);
  标签1->set_back_colour(0x000000);
  标签1->set_text_colour(0x00FF00);
  确认_按钮->setEnabled(false);

  端口1 = new serial::Port(this);
  端口1->setObjectName("端口1");

  connect(确认_按钮, &QPushButton::clicked, this, [this] { accept_scale_weight(); });
  connect(取消_按钮, &QPushButton::clicked, this, [this] { cancel_scale_weight(); });
  // Left on 取消 and Right on 确认 go to the other button; Enter takes the
  // button that has the focus, and nothing else.
  确认_按钮->set_key_down_handler([this](QKeyEvent& event) {
    // The key handlers return false for a key they have dealt with and true for the rest.
    if (ui::is_enter(event)) {
      accept_scale_weight();
      return false;
    }
    if (event.key() == Qt::Key_Right) {
      取消_按钮->setFocus(Qt::OtherFocusReason);
      return false;
    }
    return true;
  });
  取消_按钮->set_key_down_handler([this](QKeyEvent& event) {
    if (ui::is_enter(event)) {
      cancel_scale_weight();
      return false;
    }
    if (event.key() == Qt::Key_Left) {
      确认_按钮->setFocus(Qt::OtherFocusReason);
      return false;
    }
    return true;
  });
  connect(端口1, &serial::Port::received, this, [this](const QByteArray& bytes) { take_scale_bytes(bytes); });
  connect(端口1, &serial::Port::lost, this, [this] { lose_port(); });
}

// The port is a child object, deleted only in the base destructor after frames_ and the other
// members are gone, so it is closed while they still exist. This also covers a failed start, where
// done() never runs.
ScaleReadingDialog::~ScaleReadingDialog() { 端口1->close(); }

bool ScaleReadingDialog::start_scale_reading() {
  shown_reading_.reset();
  accepted_weight_.reset();
  const ScaleSettings settings = convert_scale_settings(read_scale_settings_to_use(station().path("config.ini")));
  // Configured before the port opens, so the first bytes to arrive are already cut by these
  // settings.
  frames_.configure(settings);
  const std::string cause = open_scale_port(station(), *端口1, settings);
  if (!cause.empty()) {
    message(scale_port_failure("打开端口com" + std::to_string(settings.port_number) + " 失败", cause));
    return false;
  }
  return true;
}

void ScaleReadingDialog::take_scale_bytes(const QByteArray& bytes) {
  // The view borrows the bytes and carries their explicit length, so a zero byte does not end it.
  // After each reading the callback reports whether the port is still open.
  frames_.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), [this](int reading) {
    show_reading(reading);
    return 端口1->is_open();
  });
}

void ScaleReadingDialog::show_reading(int reading) {
  shown_reading_ = reading;
  const std::string shown = std::to_string(reading);
  标签1->setText(QString::fromStdString(shown));
  // Steadiness is judged on the displayed text: a reading of 1250 goes in as "1250". None leaves
  // the button as the earlier readings set it.
  switch (steadiness_.update(shown)) {
    case ScaleSteadiness::Action::Enable: 确认_按钮->setEnabled(true); break;
    case ScaleSteadiness::Action::Disable: 确认_按钮->setEnabled(false); break;
    case ScaleSteadiness::Action::None: break;
  }
}

void ScaleReadingDialog::accept_scale_weight() {
  // 确认 is enabled only by a steady reading, so one is shown.
  if (!确认_按钮->isEnabled() || !shown_reading_) return;
  // Takes the latest reading, set before accept() because done() keeps it only for an accepted
  // result.
  accepted_weight_ = shown_reading_;
  端口1->close();
  accept();
}

void ScaleReadingDialog::cancel_scale_weight() {
  accepted_weight_.reset();
  端口1->close();
  reject();
}

void ScaleReadingDialog::lose_port() {
  // The last reading may be a frozen one: nothing is handed back.
  message(kScalePortLost);
  reject();
}

void ScaleReadingDialog::done(int result) {
  // Any way out but 确认 hands back nothing.
  if (result != QDialog::Accepted) accepted_weight_.reset();
  端口1->close();
  shell::StationWindow::done(result);
}

// Gives nullopt both when the port fails to open and when the dialog ends without 确认. A confirmed
// reading of 0 is still a weight and comes back as "0".
std::optional<std::string> take_scale_weight(shell::Station& station, QWidget& opener) {
  ScaleReadingDialog dialog(station, &opener);
  if (!dialog.start_scale_reading()) return std::nullopt;
  station.dialogs().run_modal(dialog);
  if (!dialog.accepted_weight()) return std::nullopt;
  return std::to_string(*dialog.accepted_weight());
}

}  // namespace tickets
