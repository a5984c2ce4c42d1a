#include "outbound/windows/outbound_settings_window.h"

#include "outbound/ticket_rules.h"
#include "platform/ini/ini.h"
#include "shell/windows/main_window.h"
#include "shell/windows/station.h"

namespace outbound {

OutboundSettingsWindow::OutboundSettingsWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent) {
  setObjectName("OutboundSettingsWindow");
  setWindowTitle(QString::fromUtf8("出库设置"));
  set_design_size(kWidth, kHeight);
  const shell::ScreenPoint at = shell::center_in_main_window(station, kWidth, kHeight);
  move(at.left, at.top);

  place_controls({{高级选择夹1, "高级选择夹1", "", 8, 8, 557, 357}});
  QWidget* page = 高级选择夹1->add_page(QString::fromUtf8("  出库单"));
  place_controls(page, {
                           {标签1, "标签1", "出库单模板：", 40, 48, 96, 24},
                           {组合框出库单, "组合框出库单", "", 136, 48, 260, 24},
                           {按钮1, "按钮1", "保存", 410, 46, 88, 28},
                       });
  // Only a file of the folder is a choice: the box is not typed in.
  组合框出库单->setEditable(false);
  for (const std::string& name : outbound_template_names(station.path("票据"))) 组合框出库单->add_item(name);
  const std::string chosen = ini::read_key(station.path(kTemplateConfigFile), kTemplateSection, kTemplateKey);
  // A stored name that is no file of the list shows as no choice.
  组合框出库单->setCurrentIndex(组合框出库单->find_item(chosen));

  connect(按钮1, &QPushButton::clicked, this, [this] { save_template_choice(); });
}

void OutboundSettingsWindow::save_template_choice() {
  if (ini::write_key(station().path(kTemplateConfigFile), kTemplateSection, kTemplateKey, 组合框出库单->text_utf8())) {
    message("保存成功");
  }
}

}  // namespace outbound
