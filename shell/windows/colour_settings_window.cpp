/*
 * Lets the user try out five colours on sample controls before they take effect. The constructor
 * builds the controls, links the pickers and loads the stored colours into the pending values. A
 * chosen colour changes its pending value and its sample, while the station keeps its old colours.
 * The apply button then copies the pending values to the station, writes them to config.ini and
 * calls the opener's callback, in that order.
 */
#include "shell/windows/colour_settings_window.h"

#include <iterator>
#include <string>
#include <utility>

#include "platform/ini/ini.h"
#include "shell/windows/station.h"

namespace shell {

namespace {

// The five colours in the order of config.ini's keys.
struct ColourKey {
  const char* section;
  const char* key;
};
// The position in this table is what ties a key to its colour: loading and applying each keep a
// list of the pending values in the same order. Moving or adding an entry here means doing the
// same in both lists, or colours are stored under the wrong keys.
constexpr ColourKey kKeys[] = {
    {"项目", "前景色"}, {"项目", "背景色"}, {"有效", "前景色"}, {"有效", "背景色"}, {"无效", "背景色"}};

}  // namespace

ColourSettingsWindow::ColourSettingsWindow(Station& station, std::function<void()> recolour_opener,
                                           QWidget* parent)
    : StationWindow(station, parent), recolour_opener_(std::move(recolour_opener)) {
  setObjectName("ColourSettingsWindow");
  setWindowTitle("检斤窗口颜色设置");
  set_design_size(kDesignWidth, kDesignHeight);

  place_controls({
      {分组框1, "分组框1", "项目栏", 12, 8, 261, 100},
      {分组框2, "分组框2", "有效数据栏", 12, 116, 261, 100},
      {分组框3, "分组框3", "无效数据栏", 12, 224, 261, 68},
      {应用颜色_按钮, "应用颜色_按钮", "应用", 94, 306, 96, 32},
  });
  place_controls(分组框1, {
      ui::ControlRow::caption("前景色:", 14, 28, 52),
      {项目_前_颜色选择器, "项目_前_颜色选择器", "", 66, 26, 64, 28},
      ui::ControlRow::caption("背景色:", 14, 62, 52),
      {项目_背_颜色选择器, "项目_背_颜色选择器", "", 66, 60, 64, 28},
      {项目_标签, "项目_标签", "品名", 150, 42, 96, 32},
  });
  place_controls(分组框2, {
      ui::ControlRow::caption("前景色:", 14, 28, 52),
      {有效_前_颜色选择器, "有效_前_颜色选择器", "", 66, 26, 64, 28},
      ui::ControlRow::caption("背景色:", 14, 62, 52),
      {有效_背_颜色选择器, "有效_背_颜色选择器", "", 66, 60, 64, 28},
      {有效_编辑框, "有效_编辑框", "玉米", 150, 42, 96, 32},
  });
  place_controls(分组框3, {
      ui::ControlRow::caption("背景色:", 14, 30, 52),
      {无效_背_颜色选择器, "无效_背_颜色选择器", "", 66, 28, 64, 28},
      {无效_编辑框, "无效_编辑框", "123456", 150, 26, 96, 32},
  });

  // The samples in the station's start colours until a picker changes them.
  项目_标签->setAlignment(Qt::AlignCenter);
  项目_标签->set_text_colour(kDefaultCaptionTextColour);
  项目_标签->set_back_colour(kDefaultCaptionBackColour);
  // Read-only stops typing but leaves the box enabled, so it stands for a valid field; the 无效
  // sample is disabled instead, to stand for an invalid one.
  有效_编辑框->setReadOnly(true);
  有效_编辑框->set_text_colour(kDefaultInputTextColour);
  有效_编辑框->set_back_colour(kDefaultInputBackColour);
  无效_编辑框->setEnabled(false);
  // No picker changes this text colour: the 无效 section has a background key but no foreground key.
  无效_编辑框->set_text_colour(kDefaultInputTextColour);
  无效_编辑框->set_back_colour(kDefaultDisabledBackColour);

  const std::pair<ui::ColourPicker*, std::function<void(long long)>> pickers[] = {
      {项目_前_颜色选择器,
       [this](long long c) {
         pending_caption_text_colour = c;
         项目_标签->set_text_colour(c);
       }},
      {项目_背_颜色选择器,
       [this](long long c) {
         pending_caption_back_colour = c;
         项目_标签->set_back_colour(c);
       }},
      {有效_前_颜色选择器,
       [this](long long c) {
         pending_input_text_colour = c;
         有效_编辑框->set_text_colour(c);
       }},
      {有效_背_颜色选择器,
       [this](long long c) {
         pending_input_back_colour = c;
         有效_编辑框->set_back_colour(c);
       }},
      {无效_背_颜色选择器,
       [this](long long c) {
         pending_disabled_back_colour = c;
         无效_编辑框->set_back_colour(c);
       }},
  };
  for (const auto& [picker, chosen] : pickers) {
    picker->set_dialogs(station.dialogs());
    // The connection keeps its own copy of the handler, so the local pickers array may go when the
    // constructor ends. With this as context, the link is dropped when the window is destroyed.
    connect(picker, &ui::ColourPicker::colour_chosen, this, chosen);
  }
  connect(应用颜色_按钮, &QPushButton::clicked, this, [this] { apply_colour_settings(); });

  load_colour_settings();
}

void ColourSettingsWindow::load_colour_settings() {
  // Kept in a member because applying writes to the same path; loading therefore has to come
  // first, as the constructor ensures.
  config_file_path = station().path("config.ini");
  ini::IniFile config;
  config.load(config_file_path);
  // "0", not the start defaults: a key that is missing shows black.
  long long* const pending[] = {&pending_caption_text_colour, &pending_caption_back_colour,
                                &pending_input_text_colour, &pending_input_back_colour,
                                &pending_disabled_back_colour};
  // For example, i = 2 reads 有效/前景色 into pending_input_text_colour. The loop runs to the size of
  // kKeys, so pending must have at least as many entries.
  for (std::size_t i = 0; i < std::size(kKeys); ++i) *pending[i] = config.integer(kKeys[i].section, kKeys[i].key, 0);
  项目_前_颜色选择器->set_colour(pending_caption_text_colour);
  项目_背_颜色选择器->set_colour(pending_caption_back_colour);
  有效_前_颜色选择器->set_colour(pending_input_text_colour);
  有效_背_颜色选择器->set_colour(pending_input_back_colour);
  无效_背_颜色选择器->set_colour(pending_disabled_back_colour);
}

void ColourSettingsWindow::apply_colour_settings() {
  // The station's colours are set before the callback at the end, because the opener repaints
  // itself from them. All five are taken over, including those whose picker was not touched.
  Station& s = station();
  s.caption_text_colour = pending_caption_text_colour;
  s.caption_back_colour = pending_caption_back_colour;
  s.input_text_colour = pending_input_text_colour;
  s.input_back_colour = pending_input_back_colour;
  s.disabled_back_colour = pending_disabled_back_colour;
  const long long values[] = {pending_caption_text_colour, pending_caption_back_colour, pending_input_text_colour,
                              pending_input_back_colour, pending_disabled_back_colour};
  // A failed write is not reported: the colours still apply for this run.
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    // Written as decimal text, the form in which loading reads the value back as an integer: 255
    // is stored as "255".
    ini::write_key(config_file_path, kKeys[i].section, kKeys[i].key, std::to_string(values[i]));
  }
  // Calling an empty std::function throws, so a window opened without a callback skips this step.
  if (recolour_opener_) recolour_opener_();
}

}  // namespace shell
