// The scale's settings files: config.ini [电子秤] read and saved key by key
// in order, the COM-name mapping of [串口设备], and the model library
// dzccs.ini (listing, reading, exporting, names that cannot be sections).
#include "tickets/scale_files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ini/ini.h"
#include "platform/text/text.h"
#include "testing/test_files.h"

namespace {

using tickets::ScaleSettingTexts;

// GBK bytes of UTF-8 lines joined with CR LF.
std::string gbk_lines(const std::vector<std::string>& lines) {
  // CR LF follows the last line too, so results can be joined end to end and compared with a
  // file's raw bytes.
  std::string all;
  for (const std::string& line : lines) all += text::utf8_to_gbk(line) + "\r\n";
  return all;
}

// A full set in which every value can be written. Tests change one field to reach a case of their
// own. The layout values belong together: in a frame "=04321000" (9 bytes, start byte 61 is "="),
// 7 bytes from the 1-based position 2 are "0432100", and reversed, as high_first asks, they give
// 0012340.
ScaleSettingTexts sample() {
  ScaleSettingTexts t;
  t.name = "耀华XK3190";
  t.port = "COM2";
  t.baud_rate = "9600";
  t.data_bits = "8";
  t.stop_bits = "1";
  t.parity = "无";
  t.frame_length = "9";
  t.start_byte = "61";
  t.weight_length = "7";
  t.weight_offset = "2";
  t.high_first = "是";
  return t;
}

// GoogleTest builds a new fixture object for each test, so each starts with an empty folder, and
// the folder goes when the object does. A test that never calls write() therefore runs on a
// missing file.
class ScaleFilesTest : public ::testing::Test {
 protected:
  // Only joins the names; the file need not exist.
  std::string path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
  std::string read(const std::string& name) const { return test_files::read_bytes(path(name)); }
  // ASSERT_TRUE needs a function that returns void. On failure it leaves this helper, not the
  // calling test.
  void write(const std::string& name, const std::string& bytes) const {
    ASSERT_TRUE(test_files::write_bytes(path(name), bytes));
  }
  QTemporaryDir dir;
};

TEST_F(ScaleFilesTest, SavesTheElevenKeysInOrderAndKeepsForeignLines) {
  // One key is already there and a foreign key follows it, which tells replacing in place from
  // appending.
  write("config.ini", gbk_lines({"[项目]", "前景色=32768", "; 一行注释", "[电子秤]", "端口号=COM9", "厂家=自定"}));
  ASSERT_TRUE(tickets::save_scale_setting_texts(path("config.ini"), sample()));
  // 端口号 changes from COM9 to COM2 on its own line. The ten missing keys go to the end of the
  // section in saving order, so 名称, though saved first, lands after 厂家. Comparing bytes also pins
  // the GBK encoding and the line ends.
  EXPECT_EQ(read("config.ini"),
            gbk_lines({"[项目]", "前景色=32768", "; 一行注释", "[电子秤]", "端口号=COM2", "厂家=自定", "名称=耀华XK3190",
                       "波特率=9600", "数据位=8", "停止位=1", "校验位=无", "数据长度=9", "起始标志=61", "称重数据=7",
                       "称重起始=2", "高位在前=是"}));

  // Reading back covers the other direction, from GBK to the UTF-8 texts.
  const ScaleSettingTexts back = tickets::read_scale_setting_texts(path("config.ini"));
  const ScaleSettingTexts expected = sample();
  EXPECT_EQ(back.name, expected.name);
  EXPECT_EQ(back.port, expected.port);
  EXPECT_EQ(back.parity, expected.parity);
  EXPECT_EQ(back.weight_length, "7");
  EXPECT_EQ(back.weight_offset, "2");
  EXPECT_EQ(back.high_first, "是");
}

TEST_F(ScaleFilesTest, TheScaleIsReadWithTheFirstChoiceForAComboKeyNeverSaved) {
  const tickets::ScaleSettingChoices& c = tickets::scale_setting_choices();
  EXPECT_EQ(c.ports.size(), 20u);
  EXPECT_EQ(c.ports.back(), "COM20");
  // No file at all.
  ScaleSettingTexts t = tickets::read_scale_settings_to_use(path("config.ini"));
  // These six settings have a list of choices, and a missing key takes the first entry of its
  // list.
  EXPECT_EQ((std::vector<std::string>{t.port, t.baud_rate, t.data_bits, t.stop_bits, t.parity, t.high_first}),
            (std::vector<std::string>{"COM1", "300", "8", "1", "无", "否"}));
  EXPECT_EQ((std::vector<std::string>{t.name, t.frame_length, t.start_byte, t.weight_length, t.weight_offset}),
            (std::vector<std::string>(5, ""))) << "edit boxes show nothing then";
  // A saved value, also an empty or a wrong one, is taken as it is.
  write("config.ini", gbk_lines({"[电子秤]", "端口号=", "波特率=9600", "数据位=9", "高位在前=是"}));
  // It is the missing key that brings the first choice, not the empty value: 端口号= stays "", while
  // 停止位 and 校验位, absent here, become "1" and "无". 数据位=9 shows that reading does not check the
  // value.
  t = tickets::read_scale_settings_to_use(path("config.ini"));
  EXPECT_EQ((std::vector<std::string>{t.port, t.baud_rate, t.data_bits, t.stop_bits, t.parity, t.high_first}),
            (std::vector<std::string>{"", "9600", "9", "1", "无", "是"}));
  EXPECT_EQ(tickets::read_scale_setting_texts(path("config.ini")).stop_bits, "") << "the page's own read keeps the file's";
}

TEST_F(ScaleFilesTest, ASaveStopsAtTheFirstFailedWrite) {
  ScaleSettingTexts t = sample();
  t.frame_length = "9😀";  // no GBK for it: the write of 数据长度 fails
  // 数据长度 is the seventh key. The six before it are already in the file and stay there, as nothing
  // is rolled back, and the four after it are not written.
  EXPECT_FALSE(tickets::save_scale_setting_texts(path("config.ini"), t));
  EXPECT_EQ(read("config.ini"), gbk_lines({"[电子秤]", "名称=耀华XK3190", "端口号=COM2", "波特率=9600", "数据位=8",
                                           "停止位=1", "校验位=无"}));
}

TEST_F(ScaleFilesTest, MissingKeysReadAsEmpty) {
  // This read gives "" for a missing file, a missing key and an empty value alike, so a caller
  // cannot tell them apart by the result.
  const ScaleSettingTexts none = tickets::read_scale_setting_texts(path("config.ini"));
  EXPECT_EQ(none.port, "");
  EXPECT_EQ(none.frame_length, "");
  write("config.ini", gbk_lines({"[电子秤]", "端口号=COM1", "数据长度="}));
  const ScaleSettingTexts some = tickets::read_scale_setting_texts(path("config.ini"));
  EXPECT_EQ(some.port, "COM1");
  EXPECT_EQ(some.frame_length, "");
  EXPECT_EQ(some.baud_rate, "");
}

TEST_F(ScaleFilesTest, ComNamesMapToDevices) {
  // No file, no section: COMn is /dev/ttyS(n-1).
  EXPECT_EQ(tickets::scale_port_device(path("config.ini"), 1), "/dev/ttyS0");
  EXPECT_EQ(tickets::scale_port_device(path("config.ini"), 20), "/dev/ttyS19");
  // Only 1 to 20 are port numbers; on either side the result is an empty path, not a guessed
  // device.
  EXPECT_EQ(tickets::scale_port_device(path("config.ini"), 0), "");
  EXPECT_EQ(tickets::scale_port_device(path("config.ini"), 21), "");
  write("config.ini", gbk_lines({"[串口设备]", "; COM1=/dev/ttyS0", "COM3=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
                                 "COM4=", "com5=/dev/ttyUSB1"}));
  EXPECT_EQ(tickets::scale_port_device(path("config.ini"), 3), "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
  EXPECT_EQ(tickets::scale_port_device(path("config.ini"), 4), "/dev/ttyS3") << "an empty value maps nothing";
  // The file spells the key com5, so key names match without regard to case.
  EXPECT_EQ(tickets::scale_port_device(path("config.ini"), 5), "/dev/ttyUSB1");
  EXPECT_EQ(tickets::scale_port_device(path("config.ini"), 1), "/dev/ttyS0");
}

TEST_F(ScaleFilesTest, ModelsInFileOrder) {
  write("dzccs.ini", gbk_lines({"[耀华XK3190]", "波特率=9600", "数据位=8", "停止位=1", "校验位=无", "数据长度=9",
                                "起始标志=61", "称重数据=7", "称重起始=2", "高位在前=是", "[托利多]", "波特率=4800",
                                "[顶尖]"}));
  // The list follows the file and is not sorted; a section without keys, such as 顶尖, counts as
  // well.
  EXPECT_EQ(tickets::list_scale_models(path("dzccs.ini")), (std::vector<std::string>{"耀华XK3190", "托利多", "顶尖"}));
  const ScaleSettingTexts m = tickets::read_scale_model(path("dzccs.ini"), "耀华XK3190");
  EXPECT_EQ(m.name, "耀华XK3190");
  EXPECT_EQ(m.baud_rate, "9600");
  EXPECT_EQ(m.frame_length, "9");
  EXPECT_EQ(m.start_byte, "61");
  EXPECT_EQ(m.weight_length, "7");
  EXPECT_EQ(m.weight_offset, "2");
  EXPECT_EQ(m.high_first, "是");
  // A model describes the indicator, not the connection: its name comes from the section header
  // and its port stays empty.
  EXPECT_EQ(m.port, "");
  const ScaleSettingTexts partial = tickets::read_scale_model(path("dzccs.ini"), "托利多");
  EXPECT_EQ(partial.baud_rate, "4800");
  EXPECT_EQ(partial.data_bits, "");
  // A missing library is an empty list, not an error.
  EXPECT_EQ(tickets::list_scale_models(path("missing.ini")), std::vector<std::string>{});
}

TEST_F(ScaleFilesTest, ADamagedLibraryListsWhatItCan) {
  std::string damaged = gbk_lines({"[甲]", "波特率=1200"});
  // The length is given because the bytes begin with NUL; without it the string would end there
  // and be empty.
  damaged += std::string("\x00\xff\xfe[\x81\x30]\r\n", 9);  // NUL, bytes that are no GBK
  // In turn: a header without its closing bracket, a key without "=", a value without a key, and a
  // second section named 甲.
  damaged += gbk_lines({"[乙", "波特率=2400", "[丙]", "波特率", "=7", "[甲]", "波特率=9600"});
  damaged += std::string(3000, '\xa1');  // a torn tail without a line end
  write("dzccs.ini", damaged);
  const std::vector<std::string> names = tickets::list_scale_models(path("dzccs.ini"));
  // Only a lower bound, since the test leaves open what the damaged headers are listed as. The
  // checks below name the entries that must be there.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names.front(), "甲");
  EXPECT_NE(std::find(names.begin(), names.end(), "丙"), names.end());
  EXPECT_EQ(std::count(names.begin(), names.end(), "甲"), 1) << "a name twice is listed once";
  EXPECT_EQ(tickets::read_scale_model(path("dzccs.ini"), "甲").baud_rate, "1200") << "the first section counts";
  EXPECT_EQ(tickets::read_scale_model(path("dzccs.ini"), "丙").baud_rate, "");
}

TEST_F(ScaleFilesTest, ExportWritesTheNineKeysOverAnExistingModel) {
  write("dzccs.ini", gbk_lines({"[其它]", "波特率=300", "[耀华XK3190]", "波特率=1200", "备注=旧", "高位在前=否"}));
  // 波特率 and 高位在前 are replaced where they stand, 备注 is kept, and the other seven keys follow at the
  // section's end. The 波特率 of 其它 must stay 300, so keys are matched within their section.
  ASSERT_TRUE(tickets::export_scale_model(path("dzccs.ini"), sample()));
  EXPECT_EQ(read("dzccs.ini"),
            gbk_lines({"[其它]", "波特率=300", "[耀华XK3190]", "波特率=9600", "备注=旧", "高位在前=是", "数据位=8",
                       "停止位=1", "校验位=无", "数据长度=9", "起始标志=61", "称重数据=7", "称重起始=2"}));
  // A new file holds the model alone, the keys in their order.
  ScaleSettingTexts other = sample();
  other.name = "托利多";
  ASSERT_TRUE(tickets::export_scale_model(path("new.ini"), other));
  EXPECT_EQ(read("new.ini"), gbk_lines({"[托利多]", "波特率=9600", "数据位=8", "停止位=1", "校验位=无", "数据长度=9",
                                        "起始标志=61", "称重数据=7", "称重起始=2", "高位在前=是"}));
}

TEST_F(ScaleFilesTest, NamesThatCannotBeSectionsAreRefusedBeforeAnyWrite) {
  const std::string before = gbk_lines({"[甲]", "波特率=1200"});
  write("dzccs.ini", before);
  // Blanks or control characters at the ends, brackets, a line feed or control character inside,
  // and characters GBK does not have.
  for (const char* name : {"", " ", "耀华 ", " 耀华", "\t耀华", "耀华\r", "耀[华", "耀]华", "[耀华]", "耀\n华",
                           "耀\x01华", "秤😀", "한국"}) {
    ScaleSettingTexts t = sample();
    t.name = name;
    // The check and the export must agree on each name, and a refusal must leave the library as it
    // was, byte for byte.
    EXPECT_FALSE(tickets::is_exportable_model_name(name)) << '"' << name << '"';
    EXPECT_FALSE(tickets::export_scale_model(path("dzccs.ini"), t)) << '"' << name << '"';
    EXPECT_EQ(read("dzccs.ini"), before) << '"' << name << '"';
  }
  // "=" and ";" are allowed, even in first place, because the section line itself starts with "[".
  for (const char* name : {"耀华XK3190", "A 12", "a=b", ";注释样", "€"}) {
    EXPECT_TRUE(tickets::is_exportable_model_name(name)) << '"' << name << '"';
  }
}

TEST_F(ScaleFilesTest, AnExportStopsAtTheFirstFailedWrite) {
  ScaleSettingTexts t = sample();
  // A bad name is refused before writing, but a bad value is only found when its key is written.
  // 起始标志 is the sixth key, so five remain in the file.
  t.start_byte = "6😀";
  EXPECT_FALSE(tickets::export_scale_model(path("dzccs.ini"), t));
  EXPECT_EQ(read("dzccs.ini"),
            gbk_lines({"[耀华XK3190]", "波特率=9600", "数据位=8", "停止位=1", "校验位=无", "数据长度=9"}));
}

TEST(ShippedConfig, HasTheSerialDeviceSectionWithNotesOnly) {
  const std::string shipped = STATION_SHIPPED_CONFIG;
  ini::IniFile config;
  ASSERT_TRUE(config.load(shipped));
  EXPECT_TRUE(config.has_section(tickets::kSerialDevicesSection));
  // With notes only, every port must fall back to its default, from COM1 as /dev/ttyS0 to COM20 as
  // /dev/ttyS19. An active mapping left in the shipped file would fail here.
  for (int n = 1; n <= 20; ++n) {
    EXPECT_EQ(tickets::scale_port_device(shipped, n), "/dev/ttyS" + std::to_string(n - 1)) << n;
  }
  // The notes are looked up in the raw bytes, converted to GBK as the file is.
  const std::string bytes = test_files::read_bytes(shipped);
  for (const char* note : {"; COM1=/dev/ttyS0", "/dev/serial/by-id/", "dialout"}) {
    EXPECT_NE(bytes.find(text::utf8_to_gbk(note)), std::string::npos) << note;
  }
}

}  // namespace
