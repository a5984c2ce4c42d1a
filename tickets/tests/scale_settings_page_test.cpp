// The settings page "电子秤": its controls, the load, the save and the
// export checked in the INI files written, the model import, and the port
// test window on the page's unsaved settings.
#include "tickets/windows/scale_settings_page.h"

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "shell/windows/program.h"
#include "tickets/scale_files.h"
#include "tickets/tests/scale_fixture.h"
#include "tickets/windows/registration.h"
#include "tickets/windows/scale_import_window.h"
#include "tickets/windows/scale_port.h"
#include "tickets/windows/scale_test_window.h"

namespace scale_test {
namespace {

using test_pty::wait_until;
using tickets::ScaleImportWindow;
using tickets::ScaleSettingsPage;
using tickets::ScaleTestWindow;
using Texts = std::vector<std::string>;

// GBK bytes of UTF-8 lines joined with CR LF, as the INI layer writes them.
std::string gbk_lines(const Texts& lines) {
  std::string all;
  // Every line gets a CR LF, the last one too, so a file compared with this text must also end in
  // one.
  for (const std::string& line : lines) all += text::utf8_to_gbk(line) + "\r\n";
  return all;
}

// Opens the settings window on the fixture's station and drives the scale page through its own
// controls. The page loads config.ini when it is shown, so a test writes its files before
// open_settings().
class ScalePageTest : public ScaleWindowTest {
 protected:
  // The settings window with the page the station registers, shown.
  void open_settings() {
    // Registration fills program.settings_pages. A test that builds a second window uses the same
    // list again and does not register twice.
    tickets::register_windows(program);
    window = std::make_unique<shell::SystemSettingsWindow>(station, program.settings_pages);
    show(*window);
    page = dynamic_cast<ScaleSettingsPage*>(window->page(shell::SystemSettingsWindow::kScalePage));
    ASSERT_NE(page, nullptr);
  }

  // Replaces a loaded value by selecting and deleting it first. Tests use type_text alone where
  // the box is known to be empty.
  void retype(ui::EditBox* box, const std::string& text) {
    box->selectAll();
    press(box, Qt::Key_Delete);
    type_text(box, text);
  }

  std::string shown(const ui::ComboBox* box) const { return box->text_utf8(); }
  std::string shown(const ui::EditBox* box) const { return box->text_utf8(); }

  // What the page's boxes show, in the order of the keys of [电子秤].
  Texts boxes() const {
    // The places are fixed: name first, port second, high byte first last. read() in the
    // never-saved test and the literal lists compared with boxes() use the same order, so a new
    // box must be added at the same place in all of them.
    return {shown(page->编辑框_秤名称),  shown(page->组合框_端口号),      shown(page->组合框_波特率),
            shown(page->组合框_数据位),  shown(page->组合框_停止位),      shown(page->组合框_校验位),
            shown(page->编辑框_数据长度), shown(page->编辑框_起始标志),    shown(page->编辑框_称重数据长度),
            shown(page->编辑框_称重数据起始), shown(page->组合框_高位在前)};
  }

  // Declared before the window so that it is destroyed after it: the window is built from this
  // program's settings_pages.
  shell::Program program;
  std::unique_ptr<shell::SystemSettingsWindow> window;
  // Owned by the window, not by the fixture. Once the window is reset this pointer dangles and has
  // to be fetched again from the next window.
  ScaleSettingsPage* page = nullptr;
};

// The fifteen are five edit boxes, six combo boxes and four buttons. The tab, the frame and the
// captions are checked besides.
TEST_F(ScalePageTest, FifteenControlsWithTheirItems) {
  open_settings();
  EXPECT_EQ(window->高级选择夹->tabText(0).toStdString(), "电子秤");
  ASSERT_NE(find<ui::ShapeBox>(window.get(), "外形框2"), nullptr);
  for (const char* name : {"编辑框_秤名称", "编辑框_数据长度", "编辑框_起始标志", "编辑框_称重数据长度", "编辑框_称重数据起始"}) {
    EXPECT_EQ(find<ui::EditBox>(page->外形框2, name)->parentWidget(), page->外形框2) << name;
  }
  Texts ports;
  for (int n = 1; n <= 20; ++n) ports.push_back("COM" + std::to_string(n));
  EXPECT_EQ(items(find<ui::ComboBox>(page->外形框2, "组合框_端口号")), ports);
  EXPECT_EQ(items(page->组合框_波特率), (Texts{"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000",
                                              "56000", "57600", "115200"}));
  EXPECT_EQ(items(page->组合框_数据位), (Texts{"8", "7", "6"}));
  EXPECT_EQ(items(page->组合框_停止位), (Texts{"1", "1.5", "2"}));
  EXPECT_EQ(items(page->组合框_校验位), (Texts{"无", "奇校验", "偶校验"}));
  EXPECT_EQ(items(page->组合框_高位在前), (Texts{"否", "是"}));
  for (ui::ComboBox* box : {page->组合框_端口号, page->组合框_波特率, page->组合框_数据位, page->组合框_停止位,
                            page->组合框_校验位, page->组合框_高位在前}) {
    // A box that is not editable can show nothing but its items. This is why a loaded or imported
    // value that is no item has nowhere to go, and why the port test can count on a listed baud
    // rate.
    EXPECT_FALSE(box->isEditable()) << box->objectName().toStdString();
  }
  const std::vector<std::pair<const char*, const char*>> buttons = {
      {"按钮_导入", "导入"}, {"按钮_导出", "导出"}, {"按钮_测试", "测试"}, {"按钮_常规_保存", "保存"}};
  for (const auto& [name, caption] : buttons) {
    EXPECT_EQ(find<ui::Button>(page->外形框2, name)->text().toStdString(), caption);
  }
  // The captions beside the boxes.
  Texts captions;
  for (const QLabel* label : page->外形框2->findChildren<QLabel*>()) captions.push_back(label->text().toStdString());
  for (const char* caption : {"电子秤名称：", "端口号：", "波特率：", "数据位：", "停止位：", "校验位：", "数据长度：", "起始标志：",
                              "称重数据长度：", "称重数据起始位置：", "高位在前："}) {
    // Tests membership alone, so further labels or another order in the frame do not fail it.
    EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;
  }
}

// What the page shows for a key that was never saved is what the scale is
// read with, for each key: a fresh station, then one that saved only some.
TEST_F(ScalePageTest, WhatThePageShowsForAKeyNeverSavedIsWhatTheScaleIsReadWith) {
  // Reads the file anew on each call, so the same lambda serves before and after the keys are
  // saved.
  auto read = [this] {
    const tickets::ScaleSettingTexts t = tickets::read_scale_settings_to_use(path("config.ini"));
    return Texts{t.name,          t.port,         t.baud_rate,     t.data_bits,     t.stop_bits,     t.parity,
                 t.frame_length, t.start_byte,   t.weight_length, t.weight_offset, t.high_first};
  };
  open_settings();
  // With nothing saved, each combo box stands on its first item and each edit box is empty.
  EXPECT_EQ(boxes(), (Texts{"", "COM1", "300", "8", "1", "无", "", "", "", "", "否"}));
  EXPECT_EQ(read(), boxes()) << "nothing saved";
  // The old window must go before the keys are set, so that the values compared below come from a
  // fresh load. From here until the next lookup the page pointer is not usable.
  window.reset();

  set("波特率", "9600");
  set("高位在前", "是");
  set("数据长度", "9");
  window = std::make_unique<shell::SystemSettingsWindow>(station, program.settings_pages);
  show(*window);
  page = dynamic_cast<ScaleSettingsPage*>(window->page(shell::SystemSettingsWindow::kScalePage));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(read(), boxes()) << "some keys saved";
  // The comparison above would also pass if page and reader were wrong in the same way, so the
  // values are pinned here too: three saved keys, defaults for the rest.
  EXPECT_EQ(read(), (Texts{"", "COM1", "9600", "8", "1", "无", "9", "", "", "", "是"}));
}

TEST_F(ScalePageTest, LoadsTheSavedSettingsEachTimeThePageIsShown) {
  write_file("config.ini", gbk_lines({"[电子秤]", "名称=耀华XK3190", "端口号=COM2", "波特率=4800", "数据位=7", "停止位=2",
                                      "校验位=偶校验", "数据长度=9", "起始标志=61", "称重数据=7", "称重起始=2", "高位在前=是"}));
  open_settings();
  EXPECT_EQ(boxes(), (Texts{"耀华XK3190", "COM2", "4800", "7", "2", "偶校验", "9", "61", "7", "2", "是"}));

  // Edits stay until the page is shown again; then the saved values return.
  retype(page->编辑框_数据长度, "12");
  select_item(page->组合框_波特率, "1200");
  // A value that is no item leaves its box as it was; the edit boxes take
  // what the file has.
  write_file("config.ini", gbk_lines({"[电子秤]", "名称=", "端口号=COM99", "波特率=14400", "数据位=8", "停止位=1.5",
                                      "校验位=标志校验", "数据长度=15", "起始标志=87", "高位在前=YES"}));
  // The page loads on being shown, so going to another tab and back is what triggers the reload.
  window->高级选择夹->setCurrentIndex(shell::SystemSettingsWindow::kVehicleTypesPage);
  settle();
  window->高级选择夹->setCurrentIndex(shell::SystemSettingsWindow::kScalePage);
  settle();
  // COM99, 14400, 标志校验 and YES are no items, so those four boxes keep what they had. For the baud
  // rate that is the unsaved 1200, not the 4800 loaded first. The two weight keys missing from the
  // file empty their edit boxes.
  EXPECT_EQ(boxes(), (Texts{"", "COM2", "1200", "8", "1.5", "偶校验", "15", "87", "", "", "是"}));
}

TEST_F(ScalePageTest, SaveWritesTheElevenKeysInOrderAndKeepsForeignLines) {
  write_file("config.ini", gbk_lines({"[项目]", "前景色=32768", "[数据文件]", "; 密码说明", "密码=kqm3857"}));
  open_settings();
  type_text(page->编辑框_秤名称, "托利多");
  select_item(page->组合框_端口号, "COM4");
  select_item(page->组合框_波特率, "2400");
  select_item(page->组合框_数据位, "7");
  select_item(page->组合框_停止位, "1.5");
  select_item(page->组合框_校验位, "奇校验");
  type_text(page->编辑框_数据长度, "12");
  type_text(page->编辑框_起始标志, "2");
  type_text(page->编辑框_称重数据长度, "6");
  type_text(page->编辑框_称重数据起始, "3");
  select_item(page->组合框_高位在前, "否");
  dialogs.expect_message("保存成功").title("").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
  click(page->按钮_常规_保存);
  // The new section goes after the existing ones, and the lines of the other sections, a comment
  // among them, come back byte for byte.
  EXPECT_EQ(read_file("config.ini"),
            gbk_lines({"[项目]", "前景色=32768", "[数据文件]", "; 密码说明", "密码=kqm3857", "[电子秤]", "名称=托利多",
                       "端口号=COM4", "波特率=2400", "数据位=7", "停止位=1.5", "校验位=奇校验", "数据长度=12", "起始标志=2",
                       "称重数据=6", "称重起始=3", "高位在前=否"}));
}

TEST_F(ScalePageTest, ASaveStopsAtTheFirstFailedWrite) {
  open_settings();
  // Taken after the window is open, so the comparison covers the save alone and not anything done
  // while opening.
  const std::string before = read_file("config.ini");
  type_text(page->编辑框_秤名称, "秤😀");  // a name GBK cannot store: the first write fails
  dialogs.expect_message("保存失败").title("").buttons(ui::Buttons::Ok);
  click(page->按钮_常规_保存);
  EXPECT_EQ(read_file("config.ini"), before);

  retype(page->编辑框_秤名称, "秤");
  // The start byte is the eighth key written. The seven before it stay in the file, among them the
  // frame length with its empty value, and the three after it are not written: there is no
  // rollback.
  type_text(page->编辑框_起始标志, "6😀");
  dialogs.expect_message("保存失败").title("");
  click(page->按钮_常规_保存);
  EXPECT_EQ(read_file("config.ini"), gbk_lines({"[电子秤]", "名称=秤", "端口号=COM1", "波特率=300", "数据位=8", "停止位=1",
                                                "校验位=无", "数据长度="}));
}

TEST_F(ScalePageTest, ExportWritesTheModelOverAnExistingOne) {
  write_file("dzccs.ini", gbk_lines({"[老秤]", "波特率=1200", "[耀华]", "波特率=300", "备注=旧型号"}));
  open_settings();
  type_text(page->编辑框_秤名称, "耀华");
  // The port must not turn up in the exported model. A model holds nine keys, and the name becomes
  // the section header instead of a key.
  select_item(page->组合框_端口号, "COM7");
  select_item(page->组合框_波特率, "9600");
  type_text(page->编辑框_数据长度, "9");
  type_text(page->编辑框_起始标志, "61");
  type_text(page->编辑框_称重数据长度, "7");
  type_text(page->编辑框_称重数据起始, "2");
  select_item(page->组合框_高位在前, "是");
  dialogs.expect_message("导出到 dzccs.ini 成功！").title("").buttons(ui::Buttons::Ok);
  click(page->按钮_导出);
  // The section is updated in place: 波特率 keeps its line and takes 9600, the unknown key 备注 stays,
  // and the eight missing keys follow at the section's end.
  EXPECT_EQ(read_file("dzccs.ini"),
            gbk_lines({"[老秤]", "波特率=1200", "[耀华]", "波特率=9600", "备注=旧型号", "数据位=8", "停止位=1", "校验位=无",
                       "数据长度=9", "起始标志=61", "称重数据=7", "称重起始=2", "高位在前=是"}));
  // The file may be absent, and then && stops before it is read. If it is there, it must not have
  // gained a scale section.
  EXPECT_FALSE(exists("config.ini") && read_file("config.ini").find(text::utf8_to_gbk("[电子秤]")) != std::string::npos)
      << "an export saves nothing";
}

TEST_F(ScalePageTest, ANameThatCannotBeASectionIsRefusedBeforeAnyWrite) {
  write_file("dzccs.ini", gbk_lines({"[老秤]", "波特率=1200"}));
  const std::string before = read_file("dzccs.ini");
  open_settings();
  // The four cases are an empty name, one with brackets, one ending in a space and one GBK cannot
  // store. Each must leave the file as it was, so the next case starts from the same content.
  for (const char* name : {"", "[耀华]", "耀华 ", "秤😀"}) {
    SCOPED_TRACE(name);
    page->编辑框_秤名称->set_text(name);
    dialogs.expect_message("导出失败!").title("").buttons(ui::Buttons::Ok);
    click(page->按钮_导出);
    EXPECT_EQ(read_file("dzccs.ini"), before);
  }
}

// ---- import --------------------------------------------------------------------

TEST_F(ScalePageTest, ImportWithoutALibrarySaysSoAndCopiesEmptyLabels) {
  open_settings();
  select_item(page->组合框_波特率, "4800");
  page->编辑框_数据长度->set_text("9");
  dialogs.expect_message("dzccs.ini文件不存在").title("").buttons(ui::Buttons::Ok);
  dialogs.expect_window<ScaleImportWindow>([&](ScaleImportWindow& w) {
    EXPECT_EQ(w.列表框1->count(), 0);
    // With no model selected the labels are empty, and the copy still runs: it wipes the 9 from
    // the edit box, while the baud rate stays at 4800 because an empty text is no item.
    click(w.按钮1);
    EXPECT_TRUE(w.isVisible());
  });
  click(page->按钮_导入);
  EXPECT_EQ(shown(page->编辑框_数据长度), "");
  EXPECT_EQ(shown(page->组合框_波特率), "4800");
}

TEST_F(ScalePageTest, ImportListsTheModelsAndCopiesTheChosenOneIntoThePage) {
  write_file("dzccs.ini", gbk_lines({"[耀华XK3190]", "波特率=9600", "数据位=8", "停止位=1", "校验位=无", "数据长度=9",
                                     "起始标志=61", "称重数据=7", "称重起始=2", "高位在前=是", "[柯力]", "波特率=14400",
                                     "数据位=7", "停止位=2", "校验位=标志校验", "数据长度=12", "起始标志=2", "称重数据=6",
                                     "称重起始=3", "高位在前=否", "[空型号]"}));
  write_file("config.ini", gbk_lines({"[电子秤]", "端口号=COM5", "波特率=1200"}));
  open_settings();
  dialogs.expect_window<ScaleImportWindow>([&](ScaleImportWindow& w) {
    EXPECT_EQ(w.windowTitle().toStdString(), "电子秤导入");
    EXPECT_EQ(w.size(), QSize(512, 371));
    EXPECT_EQ(w.parentWidget(), window.get());
    EXPECT_EQ(items(w.列表框1), (Texts{"耀华XK3190", "柯力", "空型号"}));
    // The first model is selected on opening, so the labels are filled before any click.
    EXPECT_EQ(w.列表框1->selected_index(), 0);
    const std::vector<ui::Label*> labels = {w.标签1, w.标签2, w.标签3, w.标签4, w.标签5,
                                            w.标签6, w.标签7, w.标签8, w.标签9, w.标签10};
    auto label_texts = [&] {
      Texts all;
      for (const ui::Label* l : labels) all.push_back(l->text().toStdString());
      return all;
    };
    // The first label is the section name and the other nine follow the key order. There is none
    // for the port, which a model does not carry.
    EXPECT_EQ(label_texts(), (Texts{"耀华XK3190", "9600", "8", "1", "无", "9", "61", "7", "2", "是"}));
    select_item(w.列表框1, "柯力");
    // The labels show the file's text as it stands, including 14400 and 标志校验, which the page's
    // combo boxes do not offer.
    EXPECT_EQ(label_texts(), (Texts{"柯力", "14400", "7", "2", "标志校验", "12", "2", "6", "3", "否"}));
    click(w.按钮1);
    EXPECT_TRUE(w.isVisible()) << "the window stays open";
    // The values that are no items leave their boxes as they were.
    EXPECT_EQ(boxes(), (Texts{"柯力", "COM5", "1200", "7", "2", "无", "12", "2", "6", "3", "否"}));
    select_item(w.列表框1, "空型号");
    // A model without keys must clear all nine value labels, or 柯力's values would look like its
    // own.
    EXPECT_EQ(label_texts(), (Texts{"空型号", "", "", "", "", "", "", "", "", ""}));
    select_item(w.列表框1, "耀华XK3190");
    click(w.按钮1);
  });
  click(page->按钮_导入);
  // Closing the import window does not reload the page.
  settle();
  // The second copy replaced the first in full, and the 9600 that is an item now does reach its
  // box. The port is still the page's COM5.
  EXPECT_EQ(boxes(), (Texts{"耀华XK3190", "COM5", "9600", "8", "1", "无", "9", "61", "7", "2", "是"}));
  EXPECT_EQ(read_file("config.ini"), gbk_lines({"[电子秤]", "端口号=COM5", "波特率=1200"})) << "nothing saved";

  // Saving writes the imported values with the port chosen on the page.
  dialogs.expect_message("保存成功");
  click(page->按钮_常规_保存);
  // 端口号 and 波特率 keep their places in the file, and the nine keys that were missing are added after
  // them in the order of saving.
  EXPECT_EQ(read_file("config.ini"),
            gbk_lines({"[电子秤]", "端口号=COM5", "波特率=9600", "名称=耀华XK3190", "数据位=8", "停止位=1", "校验位=无",
                       "数据长度=9", "起始标志=61", "称重数据=7", "称重起始=2", "高位在前=是"}));
}

TEST_F(ScalePageTest, ADamagedLibraryListsWhatItCan) {
  std::string damaged = gbk_lines({"[甲]", "波特率=1200"});
  // The length is given because the text starts with a NUL, which would otherwise end it at once.
  // The nine bytes are three loose ones, a bracketed pair of two, CR and LF.
  damaged += std::string("\x00\xff\xfe[\x81\x30]\r\n", 9) + "[乙\r\n";  // NUL, no GBK, a UTF-8 line, no "]"
  damaged += gbk_lines({"[丙]", "=7", "数据位"});
  damaged += std::string(5000, '\xa1');
  write_file("dzccs.ini", damaged);
  open_settings();
  dialogs.expect_window<ScaleImportWindow>([&](ScaleImportWindow& w) {
    const Texts names = items(w.列表框1);
    // Two names are the least that must survive, 甲 before the damage and 丙 after it. How many the
    // damaged lines add is left open, but the list must not be empty before front() is called.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.front(), "甲");
    EXPECT_NE(std::find(names.begin(), names.end(), "丙"), names.end());
    EXPECT_EQ(w.标签2->text().toStdString(), "1200");
    // Every listed name is selected once, so that odd section names also go through the label
    // lookup.
    for (const std::string& name : names) select_item(w.列表框1, name);
    select_item(w.列表框1, "丙");
    click(w.按钮1);
  });
  click(page->按钮_导入);
  EXPECT_EQ(shown(page->编辑框_秤名称), "丙");
}

// ---- the port test ------------------------------------------------------------------

TEST_F(ScalePageTest, TestWindowReadsTheUnsavedSettingsAndShowsEveryByte) {
  // Saved: another layout on another port. The page's boxes are what count.
  write_file("config.ini", gbk_lines({"[电子秤]", "端口号=COM9", "数据长度=9", "起始标志=61", "称重数据=7", "称重起始=2",
                                      "高位在前=是"}));
  map_port("COM3", pty.slave_path());
  open_settings();
  // Read after opening and compared after the test window closes, which shows that the changed
  // boxes reached the port test without going through the file.
  const std::string config_before = read_file("config.ini");
  select_item(page->组合框_端口号, "COM3");
  select_item(page->组合框_波特率, "9600");
  retype(page->编辑框_数据长度, "15");
  retype(page->编辑框_起始标志, "87");
  retype(page->编辑框_称重数据长度, "7");
  retype(page->编辑框_称重数据起始, "3");
  select_item(page->组合框_高位在前, "否");
  dialogs.expect_window<ScaleTestWindow>([&](ScaleTestWindow& w) {
    EXPECT_EQ(w.windowTitle().toStdString(), "电子秤设置");
    EXPECT_EQ(w.size(), QSize(358, 347));
    EXPECT_EQ(w.parentWidget(), window.get());
    EXPECT_EQ(w.标签1->size(), QSize(336, 72));
    EXPECT_EQ(w.Text->size(), QSize(336, 232));
    // Joined mid-frame; one frame is enough, there is no steadiness here.
    ASSERT_TRUE(pty.write(std::string("kg28\r\nWG0012340kg28\r\n\x00\x81", 23)));
    ASSERT_TRUE(wait_until([&] { return w.标签1->text() == "12340"; }));
    // The full text has 43 characters, and the last byte adds four at once as "<81>". Reaching 42
    // therefore means that everything has arrived.
    ASSERT_TRUE(wait_until([&] { return w.Text->text_utf8().size() >= 42; }));
    EXPECT_EQ(w.Text->text_utf8(), "kg28<0D><0A>\nWG0012340kg28<0D><0A>\n<00><81>");
    // The frame comes in two writes of 12 and 3 bytes and has to be put together again. Its second
    // byte is now N instead of G, which lies outside the weight and does not matter.
    ASSERT_TRUE(pty.write("WN0012350kg2"));
    ASSERT_TRUE(pty.write("9\r\n"));
    ASSERT_TRUE(wait_until([&] { return w.标签1->text() == "12350"; }));
    // Three line ends make four blocks, the last one empty. The second frame continues the line
    // that began with "<00><81>".
    EXPECT_EQ(w.Text->document()->blockCount(), 4);
    w.close();
    EXPECT_TRUE(pty.wait_hang_up()) << "closing the window closes its port";
  });
  click(page->按钮_测试);
  EXPECT_EQ(read_file("config.ini"), config_before) << "the test saves nothing";
}

TEST_F(ScalePageTest, TestWindowThatCannotOpenIsNeverShown) {
  map_port("COM3", "/dev/station-no-such-tty");
  open_settings();
  select_item(page->组合框_端口号, "COM3");
  select_item(page->组合框_波特率, "9600");
  // No window scripted: an attempt to show it fails the test.
  dialogs.expect_message("打开端口COM3 失败\n找不到设备/dev/station-no-such-tty").title("").buttons(ui::Buttons::Ok);
  click(page->按钮_测试);

  // Baud rate and data bits are always items here; a frame layout typed
  // wrong opens the port all the same, only a missing device or a busy
  // one does not.
  map_port("COM3", pty.slave_path());
  // Stays in scope across the click below, so the device is still held when the test window tries
  // to open it.
  serial::Port holder;
  ASSERT_TRUE(holder.open(pty.slave_path(), {}).ok());
  dialogs.expect_message("打开端口COM3 失败\n" + pty.slave_path() + "正被其他程序使用").title("");
  click(page->按钮_测试);
}

TEST_F(ScalePageTest, TestWindowClosesWhenThePortIsLost) {
  map_port("COM3", pty.slave_path());
  open_settings();
  select_item(page->组合框_端口号, "COM3");
  dialogs.expect_window<ScaleTestWindow>([&](ScaleTestWindow& w) {
    // These three bytes are no frame, and the frame layout on the page is empty, yet they must
    // show. Seeing them proves that the port was open and being read before the line is cut.
    ASSERT_TRUE(pty.write("abc"));
    ASSERT_TRUE(wait_until([&] { return w.Text->text_utf8() == "abc"; }));
    pty.close_master();
    // Nothing in the script closes the window. It has to hide by itself after the hang-up, with
    // its port closed as well.
    EXPECT_TRUE(wait_until([&] { return !w.isVisible(); }));
    EXPECT_FALSE(w.端口232->is_open());
  });
  dialogs.expect_message(tickets::kScalePortLost).title("").buttons(ui::Buttons::Ok);
  click(page->按钮_测试);
}

}  // namespace
}  // namespace scale_test
