/*
 * Lists the vehicle types of the data file and lets the user add or delete one. load() refills the
 * list from the database; adding and deleting change the database first and touch the list only
 * when that succeeded, so the two stay in step without a reload.
 */
#include "shell/windows/vehicle_types_page.h"

#include "platform/ui/layout.h"
#include "shell/operators.h"
#include "shell/windows/station.h"

namespace shell {

VehicleTypesPage::VehicleTypesPage(Station& station, QWidget& page) : station_(station), page_(page) {
  ui::place_controls(&page, {
                                {列表框1, "列表框1", "", 24, 20, 240, 340},
                                {按钮_车种_增加, "按钮_车种_增加", "增加", 290, 20, 88, 30},
                                {按钮_车种_删除, "按钮_车种_删除", "删除", 290, 64, 88, 30},
                            });
  // The page is no QObject, so the list box is the context that ends these connections when
  // destroyed.
  QObject::connect(按钮_车种_增加, &QPushButton::clicked, 列表框1, [this] { add_vehicle_type(); });
  QObject::connect(按钮_车种_删除, &QPushButton::clicked, 列表框1, [this] { delete_vehicle_type(); });
}

void VehicleTypesPage::load() {
  列表框1->clear();
  for (const std::string& type : operators::vehicle_types(station_.database)) 列表框1->add_item(type);
}

void VehicleTypesPage::add_vehicle_type() {
  const std::string name = station_.dialogs().input_box("", "新车种名称？", "", false, page_.window());
  // A cancelled box (or one left empty) adds nothing.
  if (name.empty()) return;
  if (operators::insert_vehicle_type(station_.database, name)) 列表框1->add_item(name);
}

void VehicleTypesPage::delete_vehicle_type() {
  const int selected = 列表框1->selected_index();
  if (selected < 0) return;
  if (operators::delete_vehicle_type(station_.database, 列表框1->item_text(selected))) {
    // takeItem() only detaches the item and hands over its ownership, so it is deleted here.
    delete 列表框1->takeItem(selected);
  }
}

}  // namespace shell
