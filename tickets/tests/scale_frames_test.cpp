// The scale reader's core without a port: the conversions of the settings,
// frame assembly on the frames of real indicators (and on what a real line
// does to them), and the steadiness that enables 确认.
#include "tickets/scale_frames.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using tickets::FrameAssembler;
using tickets::ScaleSettings;
using tickets::ScaleSettingTexts;
using tickets::ScaleSteadiness;

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// ---- conversions -----------------------------------------------------------------

TEST(ScaleSettingConversion, EveryField) {
  ScaleSettingTexts t;
  t.name = "耀华XK3190";
  t.port = "COM3";
  t.baud_rate = "9600";
  t.data_bits = "8";
  t.stop_bits = "1.5";
  t.parity = "偶校验";
  t.frame_length = "12";
  t.start_byte = "2";
  t.weight_length = "6";
  t.weight_offset = "3";
  t.high_first = "否";
  const ScaleSettings s = tickets::convert_scale_settings(t);
  EXPECT_EQ(s.port_number, 3);
  EXPECT_EQ(s.baud_rate, 9600);
  EXPECT_EQ(s.data_bits, 8);
  EXPECT_EQ(s.stop_bits, 2);
  EXPECT_EQ(s.parity, 2);
  EXPECT_EQ(s.frame_length, 12);
  EXPECT_EQ(s.start_byte, 2);
  EXPECT_EQ(s.weight_length, 6);
  EXPECT_EQ(s.weight_offset, 3);
  EXPECT_FALSE(s.high_first);

  // Missing keys read as "": every number 0, no port, no parity.
  const ScaleSettings empty = tickets::convert_scale_settings({});
  EXPECT_EQ(empty.port_number, 0);
  EXPECT_EQ(empty.baud_rate, 0);
  EXPECT_EQ(empty.stop_bits, 0);
  EXPECT_EQ(empty.parity, 0);
  EXPECT_EQ(empty.frame_length, 0);
  EXPECT_FALSE(empty.high_first);
}

TEST(ScaleSettingConversion, ListPositions) {
  struct Case {
    const char* text;
    int port, stop_bits, parity;
  };
  const std::vector<Case> cases = {
      {"COM1", 1, 0, 0},   {"COM20", 20, 0, 0}, {"COM21", 0, 0, 0}, {"com1", 0, 0, 0},  {"COM01", 0, 0, 0},
      {"1", 0, 1, 0},      {"1.5", 0, 2, 0},    {"2", 0, 3, 0},     {"1.50", 0, 0, 0},  {"3", 0, 0, 0},
      {"无", 0, 0, 0},     {"奇校验", 0, 0, 1}, {"偶校验", 0, 0, 2}, {"标志校验", 0, 0, 3},
      {"空白校验", 0, 0, 4}, {"odd", 0, 0, 0},  {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    ScaleSettingTexts t;
    t.port = t.stop_bits = t.parity = c.text;
    const ScaleSettings s = tickets::convert_scale_settings(t);
    EXPECT_EQ(s.port_number, c.port) << c.text;
    EXPECT_EQ(s.stop_bits, c.stop_bits) << c.text;
    EXPECT_EQ(s.parity, c.parity) << c.text;
  }
  for (const char* text : {"是"}) {
    ScaleSettingTexts t;
    t.high_first = text;
    EXPECT_TRUE(tickets::convert_scale_settings(t).high_first) << text;
  }
  for (const char* text : {"否", "", "是 是", "Y", "1", "true"}) {
    ScaleSettingTexts t;
    t.high_first = text;
    EXPECT_FALSE(tickets::convert_scale_settings(t).high_first) << text;
  }
}

TEST(ScaleSettingConversion, WholeNumbersOfTexts) {
  struct Case {
    const char* text;
    int value;
  };
  const std::vector<Case> cases = {
      {"9600", 9600},        {" 1200 ", 1200},      {"+01200", 1200},           {"12.7", 12},
      {"-12.7", -12},        {"12a", 0},            {"abc", 0},                 {"", 0},
      {"0x10", 0},           {"1e3", 0},            {"99999999999", INT_MAX},   {"-99999999999", INT_MIN},
      {"2147483647", INT_MAX}, {"2147483648", INT_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tickets::setting_integer(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(tickets::weight_reading(c.text), c.value) << '"' << c.text << '"';
  }
  EXPECT_EQ(tickets::weight_reading(std::string("12\0", 3)), 0);
  EXPECT_EQ(tickets::weight_reading("0012340"), 12340);
}

// ---- frames --------------------------------------------------------------------------

ScaleSettings layout(int frame_length, int start_byte, int weight_offset, int weight_length, bool high_first) {
  ScaleSettings s;
  s.frame_length = frame_length;
  s.start_byte = start_byte;
  s.weight_offset = weight_offset;
  s.weight_length = weight_length;
  s.high_first = high_first;
  return s;
}

// The layouts of the indicators in the fixtures.
const ScaleSettings kEqualsLowFirst = layout(9, 61, 2, 7, true);   // A
const ScaleSettings kEqualsHighFirst = layout(9, 61, 3, 7, false); // B
const ScaleSettings kStxEtx = layout(12, 2, 3, 6, false);          // C
const ScaleSettings kLineFrame = layout(15, 87, 3, 7, false);      // D

std::vector<int> readings_of(FrameAssembler& assembler, const std::string& stream) {
  std::vector<int> readings;
  assembler.feed(stream, [&](int reading) {
    readings.push_back(reading);
    return true;
  });
  return readings;
}

struct FrameCase {
  const char* what;
  ScaleSettings settings;
  std::string stream;
  std::vector<int> readings;
};

class FrameAssemblyTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameAssemblyTest, Readings) {
  const FrameCase& c = GetParam();
  FrameAssembler assembler(c.settings);
  EXPECT_EQ(readings_of(assembler, c.stream), c.readings) << c.what;
  // Byte by byte, the same.
  FrameAssembler single(c.settings);
  std::vector<int> one_by_one;
  for (char b : c.stream) {
    if (single.take(static_cast<unsigned char>(b))) one_by_one.push_back(single.reading());
  }
  EXPECT_EQ(one_by_one, c.readings) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Indicators, FrameAssemblyTest,
    ::testing::Values(
        FrameCase{"A 12340", kEqualsLowFirst, "=04321000", {12340}},
        FrameCase{"A 0", kEqualsLowFirst, "=00000000", {0}},
        // The sign lies outside the weight field.
        FrameCase{"A -120", kEqualsLowFirst, "=0210000-", {120}},
        FrameCase{"A with a point", kEqualsLowFirst, "=000.3000", {3}},
        FrameCase{"A repeated", kEqualsLowFirst, "=04321000=04321000=05321000", {12340, 12340, 12350}},
        FrameCase{"B 12340", kEqualsHighFirst, "=00012340", {12340}},
        FrameCase{"C 12340", kStxEtx, bytes({0x02, 0x2b, 0x30, 0x31, 0x32, 0x33, 0x34, 0x30, 0x30, 0x31, 0x46, 0x03}),
                  {12340}},
        FrameCase{"C -120", kStxEtx, bytes({0x02, 0x2d, 0x30, 0x30, 0x30, 0x31, 0x32, 0x30, 0x30, 0x31, 0x45, 0x03}),
                  {120}},
        FrameCase{"D 12340", kLineFrame, "WG0012340kg28\r\nWG0012340kg28\r\n", {12340, 12340}},
        FrameCase{"D manual's example", kLineFrame, "WG004.139kg3D\r\n", {4}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    Line, FrameAssemblyTest,
    ::testing::Values(
        // Joined mid-frame and line noise: nothing before the start byte counts.
        FrameCase{"tail and noise first", kEqualsLowFirst, "21000\xff\x00\x13junk=04321000"s, {12340}},
        FrameCase{"noise between frames", kLineFrame, "WG0012340kg28\r\n\x00\xfe\r\nWG0012350kg29\r\n"s,
                  {12340, 12350}},
        // A start byte inside an open frame is data; frames line up only by
        // counting, so this frame reads its "=" as a weight character.
        FrameCase{"start byte inside a frame", kEqualsLowFirst, "=04=21000=04321000", {0, 12340}},
        // A frame that lost its "4" takes the next frame's "=" as its last
        // byte; that frame's rest is dropped as noise.
        FrameCase{"lost byte", kEqualsLowFirst, "=0321000=04321000=04321000", {1230, 12340}},
        // A spoiled byte (a parity error passed on as it came) in the weight.
        FrameCase{"spoiled weight byte", kEqualsLowFirst, "=04\xb3" "21000=04321000", {0, 12340}},
        FrameCase{"non-digit weight", kEqualsHighFirst, "=0abcdefg", {0}},
        FrameCase{"weight with blanks and sign", layout(8, 2, 2, 7, false), "\x02  +1200", {1200}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    Settings, FrameAssemblyTest,
    ::testing::Values(
        // 高位在前 "是" reverses the characters before they are read.
        FrameCase{"high first yes", layout(5, 2, 2, 4, true), bytes({2, '0', '0', '2', '1'}), {1200}},
        FrameCase{"high first no", layout(5, 2, 2, 4, false), bytes({2, '0', '0', '2', '1'}), {21}},
        FrameCase{"field cut by the frame's end", layout(5, 2, 4, 5, false), bytes({2, '1', '2', '3', '4'}), {34}},
        FrameCase{"offset beyond the frame", layout(5, 2, 9, 3, false), bytes({2, '1', '2', '3', '4'}), {0}},
        FrameCase{"offset on the start byte", layout(5, 50, 1, 3, false), "21234", {212}},
        FrameCase{"offset 0", layout(5, 2, 0, 3, false), bytes({2, '1', '2', '3', '4'}), {0}},
        FrameCase{"negative offset", layout(5, 2, -3, 9, true), bytes({2, '1', '2', '3', '4'}), {0}},
        FrameCase{"length 0", layout(5, 2, 2, 0, false), bytes({2, '1', '2', '3', '4'}), {0}},
        FrameCase{"negative length", layout(5, 2, 2, -4, false), bytes({2, '1', '2', '3', '4'}), {0}},
        FrameCase{"huge offset and length", layout(5, 2, INT_MAX, INT_MAX, false), bytes({2, '1', '2', '3', '4'}), {0}},
        FrameCase{"huge length", layout(5, 2, 2, INT_MAX, false), bytes({2, '1', '2', '3', '4'}), {1234}},
        FrameCase{"digits past int", layout(13, 2, 2, 12, false), bytes({2}) + "999999999999", {INT_MAX}},
        // Byte 0 is a byte like any other: counted, kept, and no digit.
        FrameCase{"byte 0 in the weight", layout(5, 2, 2, 3, false), bytes({2, '1', 0, '2', 3}), {0}},
        FrameCase{"byte 0 after the weight", layout(5, 2, 2, 3, false), bytes({2, '1', '2', '3', 0}), {123}},
        FrameCase{"start byte 0", layout(4, 0, 2, 3, false), bytes({7, 0, '4', '5', '6'}), {456}},
        // Frame length 0: every byte outside a frame completes an empty
        // frame; a start byte opens one that never completes.
        FrameCase{"frame length 0", layout(0, 61, 2, 7, true), "ab=04321000=04321000", {0, 0}},
        FrameCase{"negative frame length", layout(-9, 61, 2, 7, true), "=04321000", {}},
        FrameCase{"start byte beyond a byte", layout(3, 300, 2, 1, false), "\x2c\x01\x2c", {}},
        FrameCase{"frame of one byte", layout(1, 61, 1, 1, false), "x=y=", {0, 0}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FrameAssembler, KeepsTheFrameStateBetweenChunks) {
  FrameAssembler assembler(kEqualsLowFirst);
  EXPECT_EQ(readings_of(assembler, "xx=043"), std::vector<int>{});
  EXPECT_EQ(assembler.frame_count(), 4);
  EXPECT_EQ(assembler.frame_buffer(), "=043");
  EXPECT_EQ(readings_of(assembler, "2"), std::vector<int>{});
  EXPECT_EQ(readings_of(assembler, "1000=0"), std::vector<int>{12340});
  EXPECT_EQ(assembler.reversed_digits(), "0012340");
  EXPECT_EQ(assembler.frame_count(), 2);

  // A byte 0 inside the frame is stored and counted.
  FrameAssembler zero(layout(6, 2, 2, 4, false));
  readings_of(zero, bytes({2, '1', 0}));
  EXPECT_EQ(zero.frame_count(), 3);
  EXPECT_EQ(zero.frame_buffer(), bytes({2, '1', 0}));

  // reset() empties the frame and the reversed digits; configure() too.
  assembler.reset();
  EXPECT_EQ(assembler.frame_count(), 0);
  EXPECT_EQ(assembler.frame_buffer(), "");
  EXPECT_EQ(assembler.reversed_digits(), "");
  EXPECT_EQ(readings_of(assembler, "4321000=04321000"), std::vector<int>{12340});

  FrameAssembler low(layout(5, 2, 2, 4, false));
  readings_of(low, bytes({2, '0', '0', '2', '1'}));
  EXPECT_EQ(low.reversed_digits(), "") << "kept only while high_first";
}

TEST(FrameAssembler, FeedStopsWhenItsOwnerHasClosed) {
  FrameAssembler assembler(kEqualsLowFirst);
  std::vector<int> readings;
  const std::string stream = "=04321000=05321000=06321000";
  const std::size_t taken = assembler.feed(stream, [&](int reading) {
    readings.push_back(reading);
    return false;
  });
  EXPECT_EQ(taken, 9u);
  EXPECT_EQ(readings, std::vector<int>{12340});
  EXPECT_EQ(assembler.frame_count(), 0);
}

TEST(FrameAssembler, BufferStaysWithinTheWeightField) {
  // A huge or missing frame length never grows the buffer: the count goes
  // on, the bytes past the weight field are not kept.
  for (const ScaleSettings& s : {layout(INT_MAX, 61, 2, 7, true), layout(0, 61, 2, 7, true),
                                 layout(-1, 61, 2, 7, true), layout(INT_MAX, 61, 0, 7, true),
                                 layout(INT_MAX, 61, 2, 0, true)}) {
    FrameAssembler assembler(s);
    const std::string block(4096, '=');
    for (int i = 0; i < 256; ++i) readings_of(assembler, block);
    EXPECT_LE(assembler.frame_buffer().size(), 8u);
    EXPECT_LE(assembler.frame_buffer().size(), assembler.buffer_limit());
  }
  FrameAssembler huge(layout(INT_MAX, 61, 2, 7, true));
  readings_of(huge, "=" + std::string(100000, '7'));
  EXPECT_EQ(huge.frame_count(), 100001);
  EXPECT_EQ(huge.frame_buffer(), "=7777777");
}

// ---- the port test's echo ------------------------------------------------------------

TEST(ScaleEcho, PrintableAsItselfEveryOtherByteInHex) {
  EXPECT_EQ(tickets::scale_echo_text("=04321000"), "=04321000");
  EXPECT_EQ(tickets::scale_echo_text("WG0012340kg28\r\nWG"), "WG0012340kg28<0D><0A>\nWG");
  EXPECT_EQ(tickets::scale_echo_text(bytes({0x02, 0x2b, 0x30, 0x03, 0x00, 0x7f, 0xff, 0x80, 0x20, 0x7e})),
            "<02>+0<03><00><7F><FF><80> ~");
  EXPECT_EQ(tickets::scale_echo_text("\xd6\xd0"), "<D6><D0>");
  EXPECT_EQ(tickets::scale_echo_text(""), "");
}

// ---- steadiness ------------------------------------------------------------------------

using Action = ScaleSteadiness::Action;

std::vector<Action> run(ScaleSteadiness& s, const std::vector<std::string>& shown) {
  std::vector<Action> actions;
  for (const std::string& reading : shown) actions.push_back(s.update(reading));
  return actions;
}

TEST(ScaleSteadiness, SixFurtherEqualReadingsEnableFiveDoNot) {
  ScaleSteadiness s;
  // A change, then five equal readings: not yet.
  EXPECT_EQ(run(s, {"12340", "12340", "12340", "12340", "12340", "12340"}), std::vector<Action>(6, Action::None));
  EXPECT_EQ(s.stable_count, 5);
  // The sixth reading equal to the one before it.
  EXPECT_EQ(s.update("12340"), Action::Enable);
  EXPECT_EQ(s.update("12340"), Action::Enable);
}

TEST(ScaleSteadiness, TheSixthChangeInARowDisables) {
  ScaleSteadiness s;
  run(s, std::vector<std::string>(8, "500"));
  EXPECT_EQ(run(s, {"510", "520", "530", "540", "550"}), std::vector<Action>(5, Action::None));
  EXPECT_EQ(s.changing_count, 5);
  EXPECT_EQ(s.update("560"), Action::Disable);
  // Changes broken by one repeat start counting again.
  ScaleSteadiness t;
  run(t, {"1", "2", "3", "4", "5", "5", "6", "7", "8", "9", "10"});
  EXPECT_EQ(t.changing_count, 5);
  EXPECT_EQ(t.update("11"), Action::Disable);
}

TEST(ScaleSteadiness, CountsFallBackAbove1000) {
  ScaleSteadiness s;
  s.update("800");
  for (int i = 0; i < 1000; ++i) s.update("800");
  EXPECT_EQ(s.stable_count, 1000) << "1000 is not above 1000";
  EXPECT_EQ(s.update("800"), Action::Enable) << "the button acts before the count falls back";
  EXPECT_EQ(s.stable_count, 5);
  EXPECT_EQ(s.update("800"), Action::Enable);
  EXPECT_EQ(s.stable_count, 6);

  ScaleSteadiness c;
  for (int i = 1; i <= 1000; ++i) c.update(std::to_string(i));
  EXPECT_EQ(c.changing_count, 1000);
  EXPECT_EQ(c.update("x"), Action::Disable);
  EXPECT_EQ(c.changing_count, 5);
}

TEST(ScaleSteadiness, CarriesOverToTheNextOpening) {
  // The state of a run: the last opening ended on a steady 0, so the next
  // one enables at its first frame of 0 ...
  ScaleSteadiness s;
  run(s, std::vector<std::string>(7, "0"));
  EXPECT_EQ(s.update("0"), Action::Enable);
  // ... and one that ended with a count of 4 needs two more.
  ScaleSteadiness t;
  run(t, std::vector<std::string>(5, "0"));
  EXPECT_EQ(t.stable_count, 4);
  EXPECT_EQ(t.update("0"), Action::None);
  EXPECT_EQ(t.update("0"), Action::Enable);
}

}  // namespace
