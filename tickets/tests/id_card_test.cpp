// The identity-card read: the card file as a table, then the whole read
// against the fake reader library in a program folder of its own.
#include "tickets/id_card.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/idcard/reader.h"
#include "platform/idcard/tests/fake_termb.h"
#include "platform/ini/ini.h"
#include "platform/text/text.h"
#include "testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using tickets::IdCard;

// Seventeen digits and a last digit, 18 characters in all; the number cases in the table below
// vary this form.
const std::string kNumber = "230103199001011234";

// A card file as the readers write it, GBK, CR LF: name, sex, nation, birth,
// address, number, authority, validity.
std::string card_file(const std::string& name, const std::string& address, const std::string& number,
                      const std::string& line_break = "\r\n") {
  // Nine lines, of which the first, fifth and sixth (name, address, number) come back in an
  // IdCard. The validity takes two lines, its start and its end.
  const std::vector<std::string> lines = {name, "男", "汉", "19900101", address, number, "哈尔滨市公安局南岗分局",
                                          "20100101", "20300101"};
  std::string out;
  // The line break is added after the conversion and also after the last line; the files without a
  // final break are therefore put together by hand.
  for (const auto& l : lines) out += text::utf8_to_gbk(l) + line_break;
  return out;
}

std::string gbk(const std::string& utf8) { return text::utf8_to_gbk(utf8); }

// Used to reach the length limits, which count GBK bytes: 15 times "张" is 30 bytes there, though
// 45 in UTF-8.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// ---- the card file --------------------------------------------------------------

TEST(CardFile, GoodAndBadFiles) {
  // Ends right after the number, which shows that six lines are enough and that the sixth needs no
  // break.
  const std::string six_lines = gbk("张三\r\n男\r\n汉\r\n19900101\r\n黑龙江省哈尔滨市\r\n") + kNumber;
  // The blanks are ASCII, full-width and a tab. The address line has 79 GBK bytes (16 of text, 62
  // of full-width blanks, 1 tab), so it passes the 70-byte limit only if it is trimmed before it
  // is measured.
  const std::string padded = gbk("  张三　　\r\n男\r\n汉\r\n19900101\r\n　黑龙江省哈尔滨市" + repeat("　", 30) +
                                 "\t\r\n230103199001011234   \r\n");
  // 𠀀 (U+20000), beyond GBK: the four-byte GB18030 form.
  const std::string rare = "\xD5\xC5\x95\x32\x82\x36" + gbk("\r\n男\r\n汉\r\n19900101\r\n哈尔滨\r\n") + kNumber + "\r\n";
  const std::string long_tail = card_file("张三", "哈尔滨", kNumber);
  // Filled up behind the last line break, where no field is read, so the size is the one thing
  // that differs from a good file. The "over 64 KB" case adds a single byte to it.
  const std::string at_limit = long_tail + std::string(tickets::kIdCardFileLimit - long_tail.size(), 'x');
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<IdCard> card;
  };
  // An empty optional stands for a refused file. The limits are tried from both sides: 30 and 31
  // bytes for the name, 70 and 71 for the address, 17 and 19 characters for the number. One bad
  // byte refuses the whole file, even behind the fields that are read.
  const std::vector<Case> cases = {
      {"cr lf", card_file("张三", "黑龙江省哈尔滨市南岗区", kNumber), IdCard{"张三", "黑龙江省哈尔滨市南岗区", kNumber}},
      {"lf only", card_file("张三", "哈尔滨", kNumber, "\n"), IdCard{"张三", "哈尔滨", kNumber}},
      {"no final break", six_lines, IdCard{"张三", "黑龙江省哈尔滨市", kNumber}},
      {"four-byte name character", rare, IdCard{"张\xF0\xA0\x80\x80", "哈尔滨", kNumber}},
      {"padded fields", padded, IdCard{"张三", "黑龙江省哈尔滨市", kNumber}},
      {"number ending in X", card_file("张三", "哈尔滨", "23010319900101123X"),
       IdCard{"张三", "哈尔滨", "23010319900101123X"}},
      {"number ending in x", card_file("张三", "哈尔滨", "23010319900101123x"),
       IdCard{"张三", "哈尔滨", "23010319900101123x"}},
      {"empty address", card_file("张三", "", kNumber), IdCard{"张三", "", kNumber}},
      {"name of 30 bytes", card_file(repeat("张", 15), "哈尔滨", kNumber), IdCard{repeat("张", 15), "哈尔滨", kNumber}},
      {"address of 70 bytes", card_file("张三", repeat("省", 35), kNumber), IdCard{"张三", repeat("省", 35), kNumber}},
      {"exactly 64 KB", at_limit, IdCard{"张三", "哈尔滨", kNumber}},
      {"not gb18030", card_file("张三", "哈尔滨", kNumber) + "\xFF\r\n", std::nullopt},
      {"lead byte before the line break", gbk("张三\r\n男\r\n汉\r\n19900101\r\n哈尔滨") + "\x81\r\n" + kNumber,
       std::nullopt},
      {"empty file", "", std::nullopt},
      {"five lines", gbk("张三\r\n男\r\n汉\r\n19900101\r\n哈尔滨\r\n"), std::nullopt},
      {"empty name", card_file("", "哈尔滨", kNumber), std::nullopt},
      {"name of blanks only", card_file(" 　 ", "哈尔滨", kNumber), std::nullopt},
      {"empty number", card_file("张三", "哈尔滨", ""), std::nullopt},
      {"name over 30 bytes", card_file(repeat("张", 15) + "a", "哈尔滨", kNumber), std::nullopt},
      {"address over 70 bytes", card_file("张三", repeat("省", 35) + "1", kNumber), std::nullopt},
      {"number of 17 characters", card_file("张三", "哈尔滨", "23010319900101123"), std::nullopt},
      {"number of 19 characters", card_file("张三", "哈尔滨", "2301031990010112345"), std::nullopt},
      {"letter inside the number", card_file("张三", "哈尔滨", "2301031990X1011234"), std::nullopt},
      {"number ending in Y", card_file("张三", "哈尔滨", "23010319900101123Y"), std::nullopt},
      {"full-width digits", card_file("张三", "哈尔滨", "２３０１０３１９９００１０１１２３４"), std::nullopt},
      {"over 64 KB", at_limit + "x", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<IdCard> card = tickets::parse_card_file(c.bytes);
    // Has to stop the test rather than just record the failure, since the lines below read both
    // optionals.
    ASSERT_EQ(card.has_value(), c.card.has_value()) << c.name;
    if (!card) continue;
    EXPECT_EQ(card->name, c.card->name) << c.name;
    EXPECT_EQ(card->address, c.card->address) << c.name;
    EXPECT_EQ(card->number, c.card->number) << c.name;
  }
}

TEST(CardFile, ReadFromDisk) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/wz.txt";
  // A marker value: it must survive a failed read, so a caller's card is not half overwritten.
  IdCard card{"untouched", "", ""};
  EXPECT_EQ(tickets::read_card_file(path, &card), tickets::CardFileStatus::Missing);
  // The file is well formed except for the number "five", so it is found but refused.
  ASSERT_TRUE(test_files::write_bytes(path, card_file("张三", "哈尔滨", "five")));
  EXPECT_EQ(tickets::read_card_file(path, &card), tickets::CardFileStatus::Invalid);
  EXPECT_EQ(card.name, "untouched");
  ASSERT_TRUE(test_files::write_bytes(path, card_file("张三", "哈尔滨", kNumber)));
  EXPECT_EQ(tickets::read_card_file(path, &card), tickets::CardFileStatus::Read);
  EXPECT_EQ(card.name, "张三");
  // Three times the limit and nothing but line breaks: an oversized file counts as Invalid, not as
  // Missing.
  ASSERT_TRUE(test_files::write_bytes(path, std::string(3 * tickets::kIdCardFileLimit, '\n')));
  EXPECT_EQ(tickets::read_card_file(path, &card), tickets::CardFileStatus::Invalid);
  // Not a plain file: never opened.
  fs::remove(path);
  fs::create_directory(path);
  EXPECT_EQ(tickets::read_card_file(path, &card), tickets::CardFileStatus::Missing);
}

TEST(CardReaderSetting, ShippedConfigNamesTheKeyEmpty) {
  ini::IniFile shipped;
  // The path comes from the build, so this checks the config.ini that is delivered and not a copy
  // made for the test.
  ASSERT_TRUE(shipped.load(STATION_SHIPPED_CONFIG));
  EXPECT_EQ(shipped.find("身份证阅读器", "动态库"), std::string());
  QTemporaryDir dir;
  EXPECT_EQ(tickets::id_card_library_setting(dir.path().toStdString()), "");  // no config.ini
  // The path holds Chinese characters to show that the value comes back from the file unchanged.
  ASSERT_TRUE(ini::write_key(dir.path().toStdString() + "/config.ini", "身份证阅读器", "动态库", "/opt/读卡器/libtermb.so"));
  EXPECT_EQ(tickets::id_card_library_setting(dir.path().toStdString()), "/opt/读卡器/libtermb.so");
}

// ---- the read on the reader ---------------------------------------------------------

// A program folder with a Chinese name, holding a copy of the fake reader of
// its own (a fresh library, since the loader keeps one per file) in the
// default place.
class IdCardReadTest : public ::testing::Test {
 protected:
  // The folder has to exist before install() copies into it. The current folder is noted here
  // because a read changes it for a while.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString() + "/粮站";
    fs::create_directory(folder_);
    install(FAKE_TERMB_LIBRARY);
    start_folder_ = fs::current_path().string();
  }
  // Runs after a failed test too, so the next test does not start in a folder that is about to be
  // deleted; dir_ removes it only when the fixture is destroyed.
  void TearDown() override { fs::current_path(start_folder_); }

  // A build of the fake as the program folder's libtermb.so (a new file, as
  // an installer puts it).
  void install(const char* library) {
    // Removed first because copy_file refuses an existing target by default. On the first call
    // there is nothing to remove, which is not an error.
    fs::remove(folder_ + "/libtermb.so");
    fs::copy_file(library, folder_ + "/libtermb.so");
  }

  // The reader loaded from the program folder, and its script.
  fake_termb::Script& fake() {
    // Loaded at the first use and not in SetUp, so a test can install another build or write a
    // setting before it. Without a config.ini the setting is "" and the default place in folder_
    // is used.
    if (!fake_) {
      EXPECT_TRUE(reader_.load(tickets::id_card_library_setting(folder_), folder_)) << reader_.load_error();
      fake_.emplace(reader_);
      EXPECT_TRUE(fake_->ok());
    }
    return *fake_;
  }

  // Passes the fixture's one reader each time, so a library loaded by an earlier read or by fake()
  // stays in use.
  tickets::IdCardRead read() { return tickets::read_id_card(reader_, folder_); }

  std::string wz() const { return folder_ + "/wz.txt"; }

  // After every read: wz.txt gone, the folder that was current is current
  // again, every call of the reader ran in the program folder.
  void expect_clean_end() {
    // symlink_status does not follow links, so even a dangling link left under that name would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(wz())));
    EXPECT_EQ(fs::current_path().string(), start_folder_);
    // Tests that never call fake() have no record of calls, so there are no folders to compare.
    if (fake_) {
      // Compared in canonical form, since the temporary folder may itself be reached through a
      // link.
      for (const auto& f : fake_->folders()) EXPECT_EQ(f, fs::canonical(folder_).string());
    }
  }

  QTemporaryDir dir_;
  std::string folder_;
  std::string start_folder_;
  // Declared before fake_, which is built on it: members are destroyed in reverse order, so the
  // script goes before the reader.
  idcard::Reader reader_;
  std::optional<fake_termb::Script> fake_;
};

TEST_F(IdCardReadTest, ReaderOnThirdPortIsFoundAndTheCardRead) {
  // The pattern answers 2 on all ports and the next line makes an exception for 1003. The search
  // must stop there, so 1004 is missing from the calls expected below.
  fake().results("CVR_InitComm *", {2});
  fake().results("CVR_InitComm 1003", {1});
  fake().writes_wz(card_file("张三", "黑龙江省哈尔滨市南岗区", kNumber));
  const tickets::IdCardRead r = read();
  EXPECT_EQ(r.hint, "");
  ASSERT_TRUE(r.card);
  EXPECT_EQ(r.card->name, "张三");
  EXPECT_EQ(r.card->address, "黑龙江省哈尔滨市南岗区");
  EXPECT_EQ(r.card->number, kNumber);
  EXPECT_EQ(fake().calls(), (std::vector<std::string>{"CVR_InitComm(1001)=2", "CVR_InitComm(1002)=2",
                                                      "CVR_InitComm(1003)=1", "CVR_Authenticate()=1",
                                                      "CVR_Read_Content(4)=1", "CVR_CloseComm()"}));
  expect_clean_end();
}

TEST_F(IdCardReadTest, ResultsOfTheOpen) {
  struct Case {
    const char* name;
    std::vector<int> ports;  // results on 1001 to 1004
    const char* hint;
    int opens;  // CVR_InitComm calls made
  };
  // An open ends the search, and otherwise the result on the last port picks the hint. So {0, 2,
  // 2, 2} reports a failed open, not a library failure, and {0, 1, 2, 2} succeeds after two calls.
  // The values 5 and -3 do not end the search, yet after the fourth port the read goes on as if
  // open.
  const std::vector<Case> cases = {
      {"library failed on every port", {0, 0, 0, 0}, tickets::kIdCardLibraryFailed, 4},
      {"open failed on every port", {2, 2, 2, 2}, tickets::kIdCardOpenFailed, 4},
      {"unknown value counts as open", {5, 5, 5, -3}, "", 4},
      {"first port", {1, 2, 2, 2}, "", 1},
      {"the last result counts, not the first", {0, 2, 2, 2}, tickets::kIdCardOpenFailed, 4},
      {"a 0 on the last port", {2, 2, 2, 0}, tickets::kIdCardLibraryFailed, 4},
      {"open after a 0", {0, 1, 2, 2}, "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_termb::Script& f = fake();
    // The same loaded library serves all the cases, so the results and calls of the case before
    // must be cleared.
    f.reset();
    for (int i = 0; i < 4; ++i) f.results("CVR_InitComm " + std::to_string(1001 + i), {c.ports[i]});
    f.writes_wz(card_file("李四", "哈尔滨", kNumber));
    const tickets::IdCardRead r = read();
    EXPECT_EQ(r.hint, c.hint);
    // A card comes exactly when there is no hint.
    EXPECT_EQ(r.card.has_value(), *c.hint == '\0');
    const std::vector<std::string> calls = f.calls();
    int opens = 0;
    // rfind from position 0 is a test for the prefix, and each match adds 1.
    for (const auto& call : calls) opens += call.rfind("CVR_InitComm(", 0) == 0;
    EXPECT_EQ(opens, c.opens);
    // Closed after every open, also a failed one.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "CVR_CloseComm()");
    if (*c.hint != '\0') {
      // After a failed open nothing but the close may follow: four opens and one close make 5
      // calls.
      EXPECT_EQ(calls.size(), static_cast<std::size_t>(c.opens) + 1);
    }
    expect_clean_end();
  }
}

TEST_F(IdCardReadTest, AuthenticationFailureReadsNothing) {
  fake().results("CVR_Authenticate", {0});
  fake().writes_wz(card_file("李四", "哈尔滨", kNumber));
  // Another holder's file lies there before the read. The clean end below requires it to be gone
  // although the content is never asked for.
  ASSERT_TRUE(test_files::write_bytes(wz(), card_file("王五", "哈尔滨", kNumber)));  // left from earlier
  const tickets::IdCardRead r = read();
  EXPECT_EQ(r.hint, "身份证认证失败,请重新放置。");
  EXPECT_FALSE(r.card);
  EXPECT_EQ(fake().calls(),
            (std::vector<std::string>{"CVR_InitComm(1001)=1", "CVR_Authenticate()=0", "CVR_CloseComm()"}));
  expect_clean_end();
}

TEST_F(IdCardReadTest, ReadFailureDropsWhatTheLibraryWrote) {
  // The script has a complete, valid card file to write while the call answers 0, so the result
  // must decide and not the presence of a file.
  fake().results("CVR_Read_Content", {0});
  fake().writes_wz(card_file("李四", "哈尔滨", kNumber));
  const tickets::IdCardRead r = read();
  EXPECT_EQ(r.hint, "读身份证失败");
  EXPECT_FALSE(r.card);
  EXPECT_EQ(fake().calls(), (std::vector<std::string>{"CVR_InitComm(1001)=1", "CVR_Authenticate()=1",
                                                      "CVR_Read_Content(4)=0", "CVR_CloseComm()"}));
  expect_clean_end();
}

TEST_F(IdCardReadTest, StaleCardFileIsNeverRead) {
  // A success that writes no file, with an earlier holder's file lying there.
  fake().writes_no_wz();
  // Valid in every field, so if it were read, it would pass as the card of the person now at the
  // counter.
  ASSERT_TRUE(test_files::write_bytes(wz(), card_file("王五", "哈尔滨", "230103198001011234")));
  const tickets::IdCardRead r = read();
  EXPECT_EQ(r.hint, "读身份证失败");
  EXPECT_FALSE(r.card);
  EXPECT_EQ(fake().reads_finding_wz(), 0);  // removed before the read
  expect_clean_end();
}

TEST_F(IdCardReadTest, CardFileThatCannotBeRemovedStopsBeforeTheRead) {
  // Loads the library and its script before the read, so that the calls can be compared
  // afterwards.
  fake();
  // A folder that is not empty cannot be deleted by a plain remove. The read must then give up
  // before CVR_Read_Content, since an old file could not be told from a new one.
  fs::create_directories(wz() + "/inside");
  const tickets::IdCardRead r = read();
  EXPECT_EQ(r.hint, "读身份证失败");
  EXPECT_FALSE(r.card);
  EXPECT_EQ(fake().calls(),
            (std::vector<std::string>{"CVR_InitComm(1001)=1", "CVR_Authenticate()=1", "CVR_CloseComm()"}));
  // Checked by itself because expect_clean_end() would also demand that wz.txt is gone, and here
  // it stays.
  EXPECT_EQ(fs::current_path().string(), start_folder_);
}

TEST_F(IdCardReadTest, InvalidCardFileIsSaidAndRemoved) {
  // In order: too few lines, a number of five characters, a byte that is not GB18030 behind good
  // fields, and a file over the size limit.
  const std::vector<std::string> bad = {
      gbk("张三\r\n男\r\n"),
      card_file("张三", "哈尔滨", "12345"),
      card_file("张三", "哈尔滨", kNumber) + "\xFF",
      card_file("张三", "哈尔滨", kNumber) + std::string(tickets::kIdCardFileLimit, '\n'),
  };
  for (const auto& bytes : bad) {
    fake().writes_wz(bytes);
    const tickets::IdCardRead r = read();
    EXPECT_EQ(r.hint, "身份证信息无效,请重新放置。");
    EXPECT_FALSE(r.card);
    expect_clean_end();
  }
}

TEST_F(IdCardReadTest, EveryReadAfterTheFirstUsesTheSameLibrary) {
  fake().writes_wz(card_file("张三", "哈尔滨", kNumber));
  ASSERT_TRUE(read().card);
  // All three fields differ from the first card, so a value left over from the first read would
  // show.
  fake().writes_wz(card_file("李四", "大庆", "23060219851212001X"));
  const tickets::IdCardRead second = read();
  ASSERT_TRUE(second.card);
  EXPECT_EQ(second.card->name, "李四");
  EXPECT_EQ(second.card->number, "23060219851212001X");
  // Four calls for each read (open, authenticate, read, close): the port is opened and closed anew
  // although the library stays loaded.
  EXPECT_EQ(fake().calls().size(), 8u);
  expect_clean_end();
}

TEST_F(IdCardReadTest, LibraryFromTheSettingLoadedAtTheFirstReadAndTriedAgainUntilThere) {
  const std::string place = dir_.path().toStdString() + "/厂商/libtermb.so";
  ASSERT_TRUE(ini::write_key(folder_ + "/config.ini", "身份证阅读器", "动态库", place));
  // An old card file must be removed even when the library cannot be loaded and no call is made.
  ASSERT_TRUE(test_files::write_bytes(wz(), card_file("王五", "哈尔滨", kNumber)));
  // Nothing at the setting's place: the copy in the program folder is not
  // taken instead.
  const tickets::IdCardRead missing = read();
  EXPECT_EQ(missing.hint, "身份证动态库加载失败！");
  EXPECT_FALSE(missing.card);
  // Must stay unloaded, because the next read is expected to try the setting's place again.
  EXPECT_FALSE(reader_.is_loaded());
  expect_clean_end();
  // Installed while the program runs.
  fs::create_directories(fs::path(place).parent_path());
  fs::copy_file(FAKE_TERMB_LIBRARY, place);
  // The same reader object is used again, so the failed load must not have been remembered as
  // final.
  const tickets::IdCardRead later = read();
  ASSERT_TRUE(reader_.is_loaded());
  EXPECT_EQ(reader_.library_path(), place);
  // The fresh fake answers 1 to every call and writes no file.
  EXPECT_EQ(later.hint, "读身份证失败");
  expect_clean_end();
  // Attached straight to the reader that read() has loaded; the fixture's fake() would load it a
  // second time. As fake_ stays empty, the clean-end check leaves out the folders here.
  fake_termb::Script fake(reader_);
  fake.writes_wz(card_file("张三", "哈尔滨", kNumber));
  const tickets::IdCardRead card = read();
  EXPECT_EQ(card.hint, "");
  ASSERT_TRUE(card.card);
  EXPECT_EQ(card.card->name, "张三");
  // The calls of this one read; the one before it ran before the script was attached.
  EXPECT_EQ(fake.calls().size(), 4u);
  expect_clean_end();
}

TEST_F(IdCardReadTest, LibraryLackingAFunctionIsTheLibraryFailure) {
  // Replaces the library before anything is loaded. This build lacks one of the functions, and the
  // read must give the same hint as for a missing file.
  install(FAKE_TERMB_NO_READ_LIBRARY);
  const tickets::IdCardRead r = read();
  EXPECT_EQ(r.hint, "身份证动态库加载失败！");
  EXPECT_FALSE(r.card);
  EXPECT_FALSE(reader_.is_loaded());
  expect_clean_end();
}

TEST_F(IdCardReadTest, ReaderWithoutCloseCommReads) {
  install(FAKE_TERMB_NO_CLOSE_LIBRARY);
  fake().writes_wz(card_file("张三", "哈尔滨", kNumber));
  const tickets::IdCardRead r = read();
  ASSERT_TRUE(r.card);
  EXPECT_EQ(r.card->name, "张三");
  // The close is optional: the list ends with the read, and the card is still returned.
  EXPECT_EQ(fake().calls(),
            (std::vector<std::string>{"CVR_InitComm(1001)=1", "CVR_Authenticate()=1", "CVR_Read_Content(4)=1"}));
  expect_clean_end();
}

}  // namespace
