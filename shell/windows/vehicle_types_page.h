// Page "车 型" of the settings window: the vehicle types of 车种表.
#pragma once

#include "platform/ui/controls.h"
#include "shell/windows/system_settings_window.h"

namespace shell {

class VehicleTypesPage : public SettingsPage {
 public:
  VehicleTypesPage(Station& station, QWidget& page);
  void load() override;
  void add_vehicle_type();
  void delete_vehicle_type();

  ui::ListBox* 列表框1;
  ui::Button* 按钮_车种_增加;
  ui::Button* 按钮_车种_删除;

 private:
  Station& station_;
  QWidget& page_;
};

}  // namespace shell
