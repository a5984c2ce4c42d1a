/*
 * Checks the conversions between UTF-8 and GBK, the strict reading of GB18030 and the helpers that
 * measure and cut text. Expected GBK is spelled out as bytes, so the tables do not lean on the
 * converter under test. The round trip, the long text and the threads then try the two directions
 * together.
 */
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct EncodeCase {
  const char* name;
  std::string utf8;
  std::string gbk;
};

// What glibc's GBK lacks: emoji and other characters beyond the BMP, Hangul,
// many Latin-1 signs (©, ®, ¥), the trade mark sign; the tag characters
// U+E0000.. are even dropped silently by iconv and must still count.
TEST(Utf8ToGbk, ConvertsAndReplacesWhatGbkCannotHold) {
  // The number of question marks tells two cases apart. A valid character that GBK lacks gives
  // two, whatever its UTF-8 length: "©" has two bytes and the emoji four. Malformed input gives
  // one for each bad byte, so the three bytes of a surrogate give three. Some literals are split
  // in two because a following digit or letter such as "1" or "a" would be read as part of the hex
  // escape.
  const std::vector<EncodeCase> cases = {
      {"empty", "", ""},
      {"ascii", "COM1 9600,n,8,1", "COM1 9600,n,8,1"},
      {"chinese", "粮食检斤员", "\xC1\xB8\xCA\xB3\xBC\xEC\xBD\xEF\xD4\xB1"},
      {"mixed", "a粮1", "a\xC1\xB8" "1"},
      {"traditional", "電", "\xEB\x8A"},
      {"euro is one byte", "€5", "\x80" "5"},
      {"full-width digit", "１", "\xA3\xB1"},
      {"emoji", "a😀b", "a??b"},
      {"hangul", "한", "??"},
      {"trade mark", "™", "??"},
      {"copyright", "©", "??"},
      {"yen", "¥", "??"},
      {"supplementary ideograph", "𠀀", "??"},
      {"tag character", "\xF3\xA0\x81\x81", "??"},
      {"lone continuation byte", "a\x80z", "a?z"},
      {"invalid byte", "a\xFFz", "a?z"},
      {"truncated sequence at end", "a\xE7\xB2", "a??"},
      {"truncated sequence before ascii", "\xE7\xB2z", "??z"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"overlong three bytes", "\xE0\x80\xAF", "???"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"embedded nul", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::utf8_to_gbk(c.utf8), c.gbk) << c.name;
    // The length rule counts what the conversion writes.
    EXPECT_EQ(text::gbk_length(c.utf8), c.gbk.size()) << c.name;
  }
}

struct DecodeCase {
  const char* name;
  std::string gbk;
  std::string utf8;
};

// After a bad pair, reading resumes one byte later: in 81 30 the lead byte alone is replaced and
// 30 is still read as "0".
TEST(GbkToUtf8, ConvertsAndReplacesBadBytes) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<DecodeCase> cases = {
      {"empty", "", ""},
      {"ascii", "abc", "abc"},
      {"chinese", "\xC1\xB8\xCA\xB3", "粮食"},
      {"euro", "\x80", "€"},
      {"ideographic space", "\xA1\xA1", "\xE3\x80\x80"},
      {"second byte in ascii range", "\x81\x41\x81\x5D", "丄乚"},
      {"lone 0xFF", "a\xFFz", "a" + fffd + "z"},
      {"lead byte at end", "a\xC1", "a" + fffd},
      {"lead byte before a bad second byte", "\x81\x30", fffd + "0"},
      {"bad byte between characters", "\xC1\xB8\xFF\xCA\xB3", "粮" + fffd + "食"},
      {"two bad bytes", "\xFF\xFF", fffd + fffd},
      {"embedded nul", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(text::gbk_to_utf8(c.gbk), c.utf8) << c.name;
}

// One bad byte refuses the whole text, with no replacement character. Empty input is a success
// with empty text, which is not the same as nullopt. UTF-8 input is refused only where its bytes
// do not fit: E2 82 passes as a pair, and the AC left over fails.
TEST(Gb18030ToUtf8, ReadsGbkAndFourByteFormsAndRefusesBadBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> utf8;
  };
  const std::vector<Case> cases = {
      {"empty", "", std::string()},
      {"ascii with line breaks", "a\r\nb", std::string("a\r\nb")},
      {"gbk text", "\xD5\xC5\xC8\xFD", std::string("张三")},
      {"gbk second byte in ascii range", "\x81\x41", std::string("丄")},
      {"four bytes in the basic plane", "\x81\x30\x89\x38", std::string("ß")},
      {"four bytes beyond the basic plane", "\x95\x32\x82\x36", std::string("\xF0\xA0\x80\x80")},
      {"rare name character between others", "\xD5\xC5\x95\x32\x82\x36", std::string("张\xF0\xA0\x80\x80")},
      {"embedded nul", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"gbk's one-byte euro is not gb18030", "a\x80", std::nullopt},
      {"lone 0xFF", "a\xFFz", std::nullopt},
      {"lead byte at the end", "a\xC1", std::nullopt},
      {"four-byte form cut off", "\x81\x30\x89", std::nullopt},
      {"bad second byte", "\x81\x7F", std::nullopt},
      {"utf-8 text that leaves a lead byte at the end", "\xE2\x82\xAC", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(text::gb18030_to_utf8(c.bytes), c.utf8) << c.name;
  // A refusal leaves nothing behind for the next conversion.
  EXPECT_EQ(text::gb18030_to_utf8("\x81\x30"), std::nullopt);
  // If the cut-off 81 30 had stayed in the converter, this "0" would be taken as its continuation.
  EXPECT_EQ(text::gb18030_to_utf8("\x30"), std::string("0"));
}

TEST(Gbk, EncodableTextSurvivesTheRoundTrip) {
  const std::vector<std::string> texts = {
      "检斤员：张三，车号 豫A12345（小麦）", "【电子秤】", "“引号”—…·", "ā é 〇 龘 ﹩", "€",
  };
  for (const auto& t : texts) EXPECT_EQ(text::gbk_to_utf8(text::utf8_to_gbk(t)), t);
}

// Each round adds three GBK bytes, two for the character and one for the letter, hence 60000.
TEST(Gbk, LongTextConvertsWhole) {
  std::string utf8, gbk;
  for (int i = 0; i < 20000; ++i) {
    utf8 += "粮a";
    gbk += "\xC1\xB8" "a";
  }
  EXPECT_EQ(text::utf8_to_gbk(utf8), gbk);
  EXPECT_EQ(text::gbk_to_utf8(gbk), utf8);
  EXPECT_EQ(text::gbk_length(utf8), 60000u);
}

TEST(Gbk, ConvertsOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  // Each thread counts in its own element, so no lock is needed, and the counts are read after the
  // join. The index is captured by value because the loop goes on changing it.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&failures, t] {
      for (int i = 0; i < 2000; ++i) {
        if (text::utf8_to_gbk("粮食") != "\xC1\xB8\xCA\xB3") ++failures[t];
        if (text::gbk_to_utf8("\xBC\xEC\xBD\xEF") != "检斤") ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

struct PrefixCase {
  std::string utf8;
  std::size_t max_bytes;
  std::string prefix;
};

TEST(GbkPrefix, NeverSplitsACharacter) {
  const std::vector<PrefixCase> cases = {
      {"粮食abc", 0, ""},
      {"粮食abc", 1, ""},
      {"粮食abc", 2, "粮"},
      {"粮食abc", 3, "粮"},
      {"粮食abc", 4, "粮食"},
      {"粮食abc", 5, "粮食a"},
      {"粮食abc", 7, "粮食abc"},
      {"粮食abc", 100, "粮食abc"},
      {"a粮", 2, "a"},
      {"€粮", 1, "€"},
      {"😀x", 2, "😀"},
      {"😀x", 1, ""},
      {"a\xFF粮", 2, "a\xFF"},
      {"", 5, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::gbk_prefix(c.utf8, c.max_bytes), c.prefix) << c.utf8 << " / " << c.max_bytes;
  }
}

// A count beyond the length gives the whole text.
TEST(LastCharacters, CountsCharactersNotBytes) {
  struct Case {
    std::string utf8;
    std::size_t count;
    std::string last;
  };
  const std::vector<Case> cases = {
      {"JH0012", 4, "0012"}, {"出库单12", 3, "单12"}, {"出库单", 2, "库单"}, {"😀x", 1, "x"},
      {"😀x", 2, "😀x"},     {"ab", 5, "ab"},          {"ab", 0, ""},        {"", 3, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::last_characters(c.utf8, c.count), c.last) << c.utf8 << " / " << c.count;
  }
}

}  // namespace
