/*
 * Lays out the scale page, fills its choice lists and moves the settings between the boxes and the
 * two ini files. The boxes are the one working copy: load fills them from config.ini,
 * use_scale_model from a model, and unsaved_scale_settings reads them back for the save and the
 * export. The import and test windows are handed the page itself and work on those same boxes. Of
 * these methods, save_scale_settings alone writes config.ini.
 */
#include "tickets/windows/scale_settings_page.h"

#include "platform/ui/layout.h"
#include "shell/windows/station.h"
#include "tickets/scale_files.h"

namespace tickets {

namespace {

constexpr int kLeftCaption = 24;
constexpr int kLeftBox = 140;
constexpr int kRightCaption = 330;
constexpr int kRightBox = 470;
constexpr int kBoxWidth = 140;
constexpr int kTop = 24;
constexpr int kStep = 40;

// The top of a row counted from 0: row(0) is 24 and row(5) is 24 + 5 * 40 = 224, so a 24 high box
// there ends at 248, above the buttons at 300.
constexpr int row(int n) { return kTop + n * kStep; }

// Selects the item of that text; a text that is no item leaves the box as
// it was.
void select_text(ui::ComboBox* box, const std::string& text) {
  // A negative index means the text is not in the list; passing it on to Qt would leave the box
  // with nothing selected.
  const int index = box->find_item(text);
  if (index >= 0) box->setCurrentIndex(index);
}

void add_items(ui::ComboBox* box, const std::vector<std::string>& items) {
  for (const std::string& item : items) box->add_item(item);
}

}  // namespace

ScaleSettingsPage::ScaleSettingsPage(shell::SystemSettingsWindow& window, QWidget& page) : window_(window) {
  // The frame has to exist first: the next table puts the other controls into it.
  ui::place_controls(&page, {{外形框2, "外形框2", "", 16, 14, 636, 364}});
  ui::place_controls(外形框2, {
      ui::ControlRow::caption("电子秤名称：", kLeftCaption, row(0), 112),
      {编辑框_秤名称, "编辑框_秤名称", "", kLeftBox, row(0), kBoxWidth, 24},
      ui::ControlRow::caption("端口号：", kLeftCaption, row(1), 112),
      {组合框_端口号, "组合框_端口号", "", kLeftBox, row(1), kBoxWidth, 24},
      ui::ControlRow::caption("波特率：", kLeftCaption, row(2), 112),
      {组合框_波特率, "组合框_波特率", "", kLeftBox, row(2), kBoxWidth, 24},
      ui::ControlRow::caption("数据位：", kLeftCaption, row(3), 112),
      {组合框_数据位, "组合框_数据位", "", kLeftBox, row(3), kBoxWidth, 24},
      ui::ControlRow::caption("停止位：", kLeftCaption, row(4), 112),
      {组合框_停止位, "组合框_停止位", "", kLeftBox, row(4), kBoxWidth, 24},
      ui::ControlRow::caption("校验位：", kLeftCaption, row(5), 112),
      {组合框_校验位, "组合框_校验位", "", kLeftBox, row(5), kBoxWidth, 24},
      ui::ControlRow::caption("数据长度：", kRightCaption, row(0), 136),
      {编辑框_数据长度, "编辑框_数据长度", "", kRightBox, row(0), kBoxWidth, 24},
      ui::ControlRow::caption("起始标志：", kRightCaption, row(1), 136),
      {编辑框_起始标志, "编辑框_起始标志", "", kRightBox, row(1), kBoxWidth, 24},
      ui::ControlRow::caption("称重数据长度：", kRightCaption, row(2), 136),
      {编辑框_称重数据长度, "编辑框_称重数据长度", "", kRightBox, row(2), kBoxWidth, 24},
      ui::ControlRow::caption("称重数据起始位置：", kRightCaption, row(3), 136),
      {编辑框_称重数据起始, "编辑框_称重数据起始", "", kRightBox, row(3), kBoxWidth, 24},
      ui::ControlRow::caption("高位在前：", kRightCaption, row(4), 136),
      {组合框_高位在前, "组合框_高位在前", "", kRightBox, row(4), kBoxWidth, 24},
      {按钮_导入, "按钮_导入", "导入", 60, 300, 100, 32},
      {按钮_导出, "按钮_导出", "导出", 196, 300, 100, 32},
      {按钮_测试, "按钮_测试", "测试", 332, 300, 100, 32},
      {按钮_常规_保存, "按钮_常规_保存", "保存", 468, 300, 100, 32},
  });
  外形框2->setFrameShape(QFrame::Box);

  // The reader takes the first items for what was never saved (read_scale_settings_to_use).
  const ScaleSettingChoices& choices = scale_setting_choices();
  // The lists must be filled before load or use_scale_model runs, because select_text picks an
  // existing item and adds none.
  add_items(组合框_端口号, choices.ports);
  add_items(组合框_波特率, choices.baud_rates);
  add_items(组合框_数据位, choices.data_bits);
  add_items(组合框_停止位, choices.stop_bits);
  add_items(组合框_校验位, choices.parities);
  add_items(组合框_高位在前, choices.high_first);

  // The frame is the context of these connections, so Qt drops them when it is destroyed. The
  // lambdas hold this page by pointer, so the page must live as long as its buttons can be
  // clicked.
  QObject::connect(按钮_常规_保存, &QPushButton::clicked, 外形框2, [this] { save_scale_settings(); });
  QObject::connect(按钮_导出, &QPushButton::clicked, 外形框2, [this] { export_scale_model(); });
  QObject::connect(按钮_导入, &QPushButton::clicked, 外形框2, [this] { open_scale_import(); });
  QObject::connect(按钮_测试, &QPushButton::clicked, 外形框2, [this] { open_scale_test(); });
}

// Overwrites whatever was typed and not saved. A saved text that is no item of its list leaves
// that box on its present choice.
void ScaleSettingsPage::load() {
  const ScaleSettingTexts saved = read_scale_setting_texts(window_.station().path("config.ini"));
  编辑框_秤名称->set_text(saved.name);
  编辑框_数据长度->set_text(saved.frame_length);
  编辑框_起始标志->set_text(saved.start_byte);
  编辑框_称重数据长度->set_text(saved.weight_length);
  编辑框_称重数据起始->set_text(saved.weight_offset);
  select_text(组合框_端口号, saved.port);
  select_text(组合框_波特率, saved.baud_rate);
  select_text(组合框_数据位, saved.data_bits);
  select_text(组合框_停止位, saved.stop_bits);
  select_text(组合框_校验位, saved.parity);
  select_text(组合框_高位在前, saved.high_first);
}

ScaleSettingTexts ScaleSettingsPage::unsaved_scale_settings() const {
  ScaleSettingTexts t;
  t.name = 编辑框_秤名称->text_utf8();
  t.port = 组合框_端口号->text_utf8();
  t.baud_rate = 组合框_波特率->text_utf8();
  t.data_bits = 组合框_数据位->text_utf8();
  t.stop_bits = 组合框_停止位->text_utf8();
  t.parity = 组合框_校验位->text_utf8();
  t.frame_length = 编辑框_数据长度->text_utf8();
  t.start_byte = 编辑框_起始标志->text_utf8();
  t.weight_length = 编辑框_称重数据长度->text_utf8();
  t.weight_offset = 编辑框_称重数据起始->text_utf8();
  t.high_first = 组合框_高位在前->text_utf8();
  return t;
}

void ScaleSettingsPage::save_scale_settings() {
  if (!save_scale_setting_texts(window_.station().path("config.ini"), unsaved_scale_settings())) {
    message("保存失败");
    return;
  }
  message("保存成功");
}

void ScaleSettingsPage::export_scale_model() {
  // The namespace must be named: inside the class the bare name finds this method, which takes no
  // arguments.
  if (!tickets::export_scale_model(window_.station().path("dzccs.ini"), unsaved_scale_settings())) {
    message("导出失败!");
    return;
  }
  message("导出到 dzccs.ini 成功！");
}

void ScaleSettingsPage::open_scale_import() {
  // run_modal returns after the window closes, so the window can live on the stack.
  ScaleImportWindow import(window_.station(), *this, &window_);
  window_.station().dialogs().run_modal(import);
}

void ScaleSettingsPage::open_scale_test() {
  ScaleTestWindow test(window_.station(), *this, &window_);
  // The settings are taken and the port is opened before the window shows; on false it is
  // destroyed unseen.
  if (test.start_scale_test()) window_.station().dialogs().run_modal(test);
}

// Fills the boxes and saves nothing. The model's port is left out: 组合框_端口号 keeps its choice, so an
// imported model does not move the scale to another port.
void ScaleSettingsPage::use_scale_model(const ScaleSettingTexts& model) {
  编辑框_秤名称->set_text(model.name);
  select_text(组合框_波特率, model.baud_rate);
  select_text(组合框_数据位, model.data_bits);
  select_text(组合框_停止位, model.stop_bits);
  select_text(组合框_校验位, model.parity);
  编辑框_数据长度->set_text(model.frame_length);
  编辑框_起始标志->set_text(model.start_byte);
  编辑框_称重数据长度->set_text(model.weight_length);
  编辑框_称重数据起始->set_text(model.weight_offset);
  select_text(组合框_高位在前, model.high_first);
}

void ScaleSettingsPage::message(const std::string& text) { window_.station().message(text, &window_); }

}  // namespace tickets
