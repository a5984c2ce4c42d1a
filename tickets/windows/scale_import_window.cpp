/*
 * Lets the clerk pick a scale model from dzccs.ini and hands it to the settings page. A selection
 * in the list reads that model from the file into ten labels, and the import button builds a model
 * back out of the label texts and passes it to the page. The labels are therefore the only state
 * between the two steps. The page is held by reference and must outlive the window.
 */
#include "tickets/windows/scale_import_window.h"

#include <filesystem>

#include "shell/windows/station.h"
#include "tickets/scale_files.h"

namespace tickets {

namespace {

constexpr int kCaptionLeft = 226;
constexpr int kValueLeft = 366;
constexpr int kRowTop = 16;
constexpr int kRowStep = 30;

// Top of the n-th caption and value pair, counted from 0: row(9) is 16 + 9 * 30 = 286, which ends
// at 310 with the height of 24 and so stays above the button at 318.
constexpr int row(int n) { return kRowTop + n * kRowStep; }

std::string text_of(const ui::Label* label) { return label->text().toStdString(); }

}  // namespace

ScaleImportWindow::ScaleImportWindow(shell::Station& station, ScaleModelTarget& page, QWidget* parent)
    : shell::StationWindow(station, parent), page_(page) {
  setObjectName("ScaleImportWindow");
  setWindowTitle("电子秤导入");
  set_design_size(kDesignWidth, kDesignHeight);

  place_controls({
      {列表框1, "列表框1", "", 12, 12, 196, 347},
      ui::ControlRow::caption("电子秤名称：", kCaptionLeft, row(0), 136),
      {标签1, "标签1", "", kValueLeft, row(0), 136, 24},
      ui::ControlRow::caption("波特率：", kCaptionLeft, row(1), 136),
      {标签2, "标签2", "", kValueLeft, row(1), 136, 24},
      ui::ControlRow::caption("数据位：", kCaptionLeft, row(2), 136),
      {标签3, "标签3", "", kValueLeft, row(2), 136, 24},
      ui::ControlRow::caption("停止位：", kCaptionLeft, row(3), 136),
      {标签4, "标签4", "", kValueLeft, row(3), 136, 24},
      ui::ControlRow::caption("校验位：", kCaptionLeft, row(4), 136),
      {标签5, "标签5", "", kValueLeft, row(4), 136, 24},
      ui::ControlRow::caption("数据长度：", kCaptionLeft, row(5), 136),
      {标签6, "标签6", "", kValueLeft, row(5), 136, 24},
      ui::ControlRow::caption("起始标志：", kCaptionLeft, row(6), 136),
      {标签7, "标签7", "", kValueLeft, row(6), 136, 24},
      ui::ControlRow::caption("称重数据长度：", kCaptionLeft, row(7), 136),
      {标签8, "标签8", "", kValueLeft, row(7), 136, 24},
      ui::ControlRow::caption("称重数据起始位置：", kCaptionLeft, row(8), 136),
      {标签9, "标签9", "", kValueLeft, row(8), 136, 24},
      ui::ControlRow::caption("高位在前：", kCaptionLeft, row(9), 136),
      {标签10, "标签10", "", kValueLeft, row(9), 136, 24},
      {按钮1, "按钮1", "导入", 366, 318, 100, 32},
  });

  // Values from a file are shown as they are, never as markup.
  for (ui::Label* value : {标签1, 标签2, 标签3, 标签4, 标签5, 标签6, 标签7, 标签8, 标签9, 标签10}) {
    value->setTextFormat(Qt::PlainText);
  }

  // Connected before the list is filled, so the first selection made by list_scale_models already
  // has its handler.
  connect(列表框1, &QListWidget::itemSelectionChanged, this, [this] { show_scale_model(); });
  connect(按钮1, &QPushButton::clicked, this, [this] { use_scale_model(); });
  list_scale_models();
}

void ScaleImportWindow::list_scale_models() {
  const std::string file = station().path("dzccs.ini");
  // The error_code overload does not throw; a path that cannot be examined counts as no regular
  // file and gives the same message as a missing one.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(file, ignored)) {
    message("dzccs.ini文件不存在");
    return;
  }
  列表框1->clear();
  // The tickets:: qualifier is needed: inside the class the plain name finds this member function,
  // which hides the free function that reads the file.
  for (const std::string& name : tickets::list_scale_models(file)) 列表框1->add_item(name);
  if (列表框1->count() > 0) 列表框1->set_selected_index(0);
  // Fills the labels whether or not selecting the first row has raised the signal. With no models
  // in the file there is no selection, and the call changes nothing.
  show_scale_model();
}

void ScaleImportWindow::show_scale_model() {
  const int index = 列表框1->selected_index();
  // A negative index means no selection; the labels keep what they showed.
  if (index < 0) return;
  const std::string name = 列表框1->item_text(index);
  // The file is read again for each selection, so a model edited on disk while the window is open
  // shows its present values.
  const ScaleSettingTexts model = read_scale_model(station().path("dzccs.ini"), name);
  // The table holds pointers into the local model, which lives until the loop below has copied the
  // texts into the labels.
  const std::pair<ui::Label*, const std::string*> shown[] = {
      {标签1, &model.name},          {标签2, &model.baud_rate},     {标签3, &model.data_bits},
      {标签4, &model.stop_bits},     {标签5, &model.parity},        {标签6, &model.frame_length},
      {标签7, &model.start_byte},    {标签8, &model.weight_length}, {标签9, &model.weight_offset},
      {标签10, &model.high_first},
  };
  for (const auto& [label, value] : shown) label->setText(QString::fromStdString(*value));
}

void ScaleImportWindow::use_scale_model() {
  // The port is left as default constructed, because the page ignores it; the other ten texts come
  // from the labels, which stay empty if no model was ever shown.
  ScaleSettingTexts model;
  model.name = text_of(标签1);
  model.baud_rate = text_of(标签2);
  model.data_bits = text_of(标签3);
  model.stop_bits = text_of(标签4);
  model.parity = text_of(标签5);
  model.frame_length = text_of(标签6);
  model.start_byte = text_of(标签7);
  model.weight_length = text_of(标签8);
  model.weight_offset = text_of(标签9);
  model.high_first = text_of(标签10);
  page_.use_scale_model(model);
}

}  // namespace tickets
