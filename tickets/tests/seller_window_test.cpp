// The seller in the purchase ticket window: the lookup by name with its list
// and pick, the identity card read on the fake reader library installed in
// the program folder, the bank-card text, and what the gross save then
// writes to 售粮人.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/idcard/reader.h"
#include "platform/idcard/tests/fake_termb.h"
#include "platform/ini/ini.h"
#include "platform/text/text.h"
#include "testing/test_files.h"
#include "tickets/id_card.h"
#include "tickets/seller_lookup.h"
#include "tickets/tests/purchase_fixture.h"
#include "tickets/windows/ticket_group.h"

namespace purchase_test {
namespace {

namespace fs = std::filesystem;

const std::string kNumber = "230103199001011234";

// A card file as the readers write it, GBK, CR LF: name, sex, nation, birth,
// address, number, authority, validity.
std::string card_file(const std::string& name, const std::string& address, const std::string& number) {
  const std::vector<std::string> lines = {name,   "男",   "汉", "19900101", address, number, "哈尔滨市公安局南岗分局",
                                          "20100101", "20300101"};
  std::string out;
  for (const auto& l : lines) out += text::utf8_to_gbk(l) + "\r\n";
  return out;
}

const std::string kSellerSelect = "SELECT id, 姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号 FROM 售粮人";

class SellerWindowTest : public PurchaseWindowTest {
 protected:
  void SetUp() override {
    PurchaseWindowTest::SetUp();
    seed();
    // 高粱 switches on the name and the identity-card number only.
    add_variety("06", "高粱", true, 1, "", 0);
    assign("06", "4", "");
    assign("06", "5", "");
    start_folder_ = fs::current_path().string();
  }
  void TearDown() override {
    fs::current_path(start_folder_);
    PurchaseWindowTest::TearDown();
  }

  long long add_seller(const std::string& name, const std::string& id_number, const std::string& address,
                       const std::string& phone, const std::string& vehicle, const std::string& plate,
                       const std::string& card) {
    execute("INSERT INTO 售粮人 (姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {name, id_number, address, phone, vehicle, plate, card});
    return std::stoll(query("SELECT max(id) FROM 售粮人")[0][0]);
  }
  Rows sellers() { return query(kSellerSelect + " ORDER BY id"); }
  static std::string id(long long value) { return std::to_string(value); }

  // The fake reader as the program folder's libtermb.so (the default place),
  // loaded into the station's reader, and its script.
  fake_termb::Script& fake() {
    if (!fake_) {
      if (!fs::exists(path("libtermb.so"))) fs::copy_file(FAKE_TERMB_LIBRARY, path("libtermb.so"));
      idcard::Reader& reader = tickets::card_reader(station);
      EXPECT_TRUE(reader.load(tickets::id_card_library_setting(folder), folder)) << reader.load_error();
      fake_.emplace(reader);
      EXPECT_TRUE(fake_->ok());
    }
    return *fake_;
  }

  // Space in the name box, as the clerk presses it.
  void press_space(PurchaseTicketWindow& w) {
    w.编辑框_姓名->setFocus();
    settle();
    press(w.编辑框_姓名, Qt::Key_Space);
  }

  // After every read: wz.txt gone, the folder that was current is current
  // again, every call of the reader ran in the program folder.
  void expect_clean_end() {
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("wz.txt"))));
    EXPECT_EQ(fs::current_path().string(), start_folder_);
    if (fake_) {
      for (const auto& f : fake_->folders()) EXPECT_EQ(f, fs::canonical(folder).string());
    }
  }

  // The six seller boxes after the name, as the lookup fills them.
  static std::vector<std::string> seller_boxes(const PurchaseTicketWindow& w) {
    std::vector<std::string> texts;
    for (const ui::EditBox* box : {w.编辑框_姓名, w.编辑框_身份证号, w.编辑框_住址, w.编辑框_电话, w.编辑框_车种,
                                   w.编辑框_车牌号, w.编辑框_卡号}) {
      texts.push_back(box->text_utf8());
    }
    return texts;
  }

  // The gross weight taken and the ticket saved.
  void save_gross(PurchaseTicketWindow& w) {
    weights = {"12000"};
    w.编辑框_毛重->setFocus();
    settle();
    ASSERT_EQ(focus(), w.按钮_保存);
    dialogs.expect_message("保存成功!").title("提示");
    click(w.按钮_保存);
  }

  std::string start_folder_;
  std::optional<fake_termb::Script> fake_;
};

using Texts = std::vector<std::string>;

// ---- the lookup by name --------------------------------------------------------------------

TEST_F(SellerWindowTest, NobodyOfThatNameMovesOn) {
  add_seller("王五", "2301", "东风乡", "139", "四轮车", "黑A1", "6222");
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  type_text(w->编辑框_姓名, "赵六");
  press(w->编辑框_姓名, Qt::Key_Return);
  EXPECT_EQ(focus(), w->编辑框_身份证号) << "Tab to the next enabled box";
  EXPECT_FALSE(w->列表框->isVisible());
  EXPECT_EQ(seller_boxes(*w), (Texts{"赵六", "", "", "", "", "", ""}));
  EXPECT_EQ(w->current_seller_id, 0);

  // A lookup that cannot run finds nobody, silently.
  execute("ALTER TABLE 售粮人 RENAME TO 售粮人_暂存");
  w->编辑框_姓名->setFocus();
  retype(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  EXPECT_EQ(focus(), w->编辑框_身份证号);
  EXPECT_EQ(w->current_seller_id, 0);
  EXPECT_EQ(w->编辑框_车牌号->text_utf8(), "");
}

TEST_F(SellerWindowTest, OneMatchFillsTheEnabledBoxesAndTheSaveKeepsWhatTheOthersDidNotShow) {
  const long long other = add_seller("李四", "2309", "红旗村", "138", "货车", "黑B9", "6229");
  const long long found = add_seller("王五", "2301", "东风乡", "139", "四轮车", "黑A1", "6222");
  auto w = open_window();
  // 大豆 switches on only 姓名 and 车牌号.
  start_new(*w, "J1", "大豆");
  type_text(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  EXPECT_EQ(seller_boxes(*w), (Texts{"王五", "", "", "", "", "黑A1", ""}));
  EXPECT_EQ(w->current_seller_id, found);
  EXPECT_EQ(focus(), w->编辑框_车牌号);
  EXPECT_FALSE(w->列表框->isVisible());

  retype(w->编辑框_车牌号, "黑A7");
  save_gross(*w);
  // That seller, and no other, takes the ticket's data; what the disabled
  // empty boxes did not show stays as stored.
  EXPECT_EQ(sellers(), (Rows{{id(other), "李四", "2309", "红旗村", "138", "货车", "黑B9", "6229"},
                             {id(found), "王五", "2301", "东风乡", "139", "四轮车", "黑A7", "6222"}}));
  EXPECT_EQ(query("SELECT 姓名, 身份证号, 住址, 车牌号 FROM 收购数据表"), (Rows{{"王五", "", "", "黑A7"}}));
  EXPECT_EQ(w->current_seller_id, 0);

  // With every box enabled all six are filled.
  start_new(*w, "J2", "玉米");
  type_text(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  EXPECT_EQ(seller_boxes(*w), (Texts{"王五", "2301", "东风乡", "139", "四轮车", "黑A7", "6222"}));
  EXPECT_EQ(focus(), w->编辑框_车牌号);
}

TEST_F(SellerWindowTest, NamesakesAreListedAndThePickTakesAllSixOfTheSecond) {
  const long long first = add_seller("Wang", "2301", "东风乡", "139", "四轮车", "黑A1", "6222");
  const long long other = add_seller("李四", "2309", "红旗村", "138", "货车", "黑B9", "6229");
  const long long second = add_seller("WANG", "2302", "民主村", "137", "拖拉机", "黑B2", "6223");
  auto w = open_window();
  start_new(*w, "J1", "大豆");
  type_text(w->编辑框_姓名, "wang");
  press(w->编辑框_姓名, Qt::Key_Return);
  ASSERT_TRUE(w->列表框->isVisible());
  EXPECT_EQ(items(w->列表框), (Texts{"Wang 黑A1", "WANG 黑B2"}));
  EXPECT_EQ(w->列表框->item_value(1), second);
  EXPECT_EQ(w->列表框->geometry(), QRect(80, 140, 200, 2 * 23 + 2));
  EXPECT_EQ(w->列表框->selected_index(), 0);
  EXPECT_EQ(focus(), w->列表框);
  EXPECT_EQ(w->current_seller_id, 0) << "only a pick sets it";

  choose_item(w->列表框, "WANG 黑B2");
  EXPECT_FALSE(w->列表框->isVisible());
  // All six, disabled or not; the name as typed.
  EXPECT_EQ(seller_boxes(*w), (Texts{"wang", "2302", "民主村", "137", "拖拉机", "黑B2", "6223"}));
  EXPECT_EQ(w->current_seller_id, second);
  EXPECT_EQ(focus(), w->编辑框_车牌号);

  save_gross(*w);
  EXPECT_EQ(sellers(), (Rows{{id(first), "Wang", "2301", "东风乡", "139", "四轮车", "黑A1", "6222"},
                             {id(other), "李四", "2309", "红旗村", "138", "货车", "黑B9", "6229"},
                             {id(second), "wang", "2302", "民主村", "137", "拖拉机", "黑B2", "6223"}}));
}

TEST_F(SellerWindowTest, EnterInTheSellerListPicksAsADoubleClickDoes) {
  add_seller("王五", "2301", "东风乡", "139", "四轮车", "黑A1", "6222");
  const long long second = add_seller("王五", "2302", "民主村", "137", "拖拉机", "黑B2", "6223");
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  type_text(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  ASSERT_TRUE(w->列表框->isVisible());
  press(w->列表框, Qt::Key_Down);
  press(w->列表框, Qt::Key_Return);
  EXPECT_EQ(w->current_seller_id, second);
  EXPECT_EQ(w->编辑框_车牌号->text_utf8(), "黑B2");
  EXPECT_FALSE(w->列表框->isVisible());
}

TEST_F(SellerWindowTest, ASellerGoneSinceTheLookupIsNotPicked) {
  add_seller("王五", "2301", "东风乡", "139", "四轮车", "黑A1", "6222");
  const long long second = add_seller("王五", "2302", "民主村", "137", "拖拉机", "黑B2", "6223");
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  type_text(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  ASSERT_TRUE(w->列表框->isVisible());
  execute("DELETE FROM 售粮人 WHERE id = ?", {second});
  choose_item(w->列表框, "王五 黑B2");
  EXPECT_EQ(seller_boxes(*w), (Texts{"王五", "", "", "", "", "", ""}));
  EXPECT_EQ(w->current_seller_id, 0);
  EXPECT_EQ(focus(), w->编辑框_姓名);
  EXPECT_FALSE(w->列表框->isVisible());
}

TEST_F(SellerWindowTest, APlateBoxThatIsOffLetsTheFocusMoveOnFromTheName) {
  add_seller("王五", "2301", "东风乡", "139", "四轮车", "黑A1", "6222");
  auto w = open_window();
  start_new(*w, "J1", "高粱");
  type_text(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  EXPECT_EQ(seller_boxes(*w), (Texts{"王五", "2301", "", "", "", "", ""}));
  EXPECT_EQ(focus(), w->编辑框_身份证号);

  // The same after a pick.
  add_seller("王五", "2302", "民主村", "137", "拖拉机", "黑B2", "6223");
  w->编辑框_姓名->setFocus();
  settle();
  press(w->编辑框_姓名, Qt::Key_Return);
  ASSERT_TRUE(w->列表框->isVisible());
  choose_item(w->列表框, "王五 黑B2");
  EXPECT_EQ(seller_boxes(*w), (Texts{"王五", "2302", "民主村", "137", "拖拉机", "黑B2", "6223"}));
  EXPECT_EQ(focus(), w->编辑框_身份证号);
  EXPECT_FALSE(w->列表框->isVisible());
}

TEST_F(SellerWindowTest, ASellerFoundBeforeIsForgottenByTheNextLookupAndByAReset) {
  const long long first = add_seller("王五", "2301", "东风乡", "139", "四轮车", "黑A1", "6222");
  add_seller("李四", "2309", "红旗村", "138", "货车", "黑B9", "6229");
  add_seller("李四", "2308", "民主村", "137", "拖拉机", "黑B8", "6228");
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  type_text(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  ASSERT_EQ(w->current_seller_id, first);

  // Another person: the list closed without a pick.
  retype(w->编辑框_姓名, "李四");
  press(w->编辑框_姓名, Qt::Key_Return);
  ASSERT_TRUE(w->列表框->isVisible());
  press(w->列表框, Qt::Key_Tab);
  EXPECT_FALSE(w->列表框->isVisible());
  EXPECT_EQ(w->current_seller_id, 0);

  // Nobody found after a match.
  retype(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  ASSERT_EQ(w->current_seller_id, first);
  retype(w->编辑框_姓名, "赵六");
  press(w->编辑框_姓名, Qt::Key_Return);
  EXPECT_EQ(w->current_seller_id, 0);

  // The boxes still hold 王五's data, but the ticket is 赵六's: a new seller.
  save_gross(*w);
  EXPECT_EQ(query("SELECT 姓名, 身份证号, 车号 FROM 售粮人 ORDER BY id"),
            (Rows{{"王五", "2301", "黑A1"}, {"李四", "2309", "黑B9"}, {"李四", "2308", "黑B8"},
                  {"赵六", "2301", "黑A1"}}));

  // A seller found for a ticket that is then cleared is not the next one's.
  start_new(*w, "J2", "玉米");
  type_text(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  ASSERT_EQ(w->current_seller_id, first);
  click(w->按钮_清除);
  EXPECT_EQ(w->current_seller_id, 0);
  start_new(*w, "J3", "玉米");
  type_text(w->编辑框_姓名, "孙七");
  save_gross(*w);
  EXPECT_EQ(query(kSellerSelect + " WHERE id = ?", {first}),
            (Rows{{id(first), "王五", "2301", "东风乡", "139", "四轮车", "黑A1", "6222"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 售粮人"), (Rows{{"5"}}));
}

TEST_F(SellerWindowTest, EnterInAnEmptyNameBoxLooksUpTheSellersWithoutAName) {
  const long long nameless = add_seller("", "", "", "", "四轮车", "黑C3", "");
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  press(w->编辑框_姓名, Qt::Key_Return);
  EXPECT_EQ(w->current_seller_id, nameless);
  EXPECT_EQ(w->编辑框_车牌号->text_utf8(), "黑C3");
  EXPECT_EQ(focus(), w->编辑框_车牌号);
}

TEST_F(SellerWindowTest, TheOlderBuildsLookupThroughItsSeam) {
  station.variants.set(tickets::SellerLookupVariant{tickets::SellerItemDetail::IdNumber, 300, false});
  const long long only = add_seller("王五", "2301", "东风乡", "139", "四轮车", "黑A1", "6222");
  add_seller("李四", "2309", "红旗村", "138", "货车", "黑B9", "6229");
  add_seller("李四", "2308", "民主村", "137", "拖拉机", "黑B8", "6228");
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  // A single match stays in the name box; the Tab after it moves on.
  type_text(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  EXPECT_EQ(w->current_seller_id, only);
  EXPECT_EQ(w->编辑框_车牌号->text_utf8(), "黑A1");
  EXPECT_EQ(focus(), w->编辑框_身份证号);
  // Nobody: one Tab, not two.
  retype(w->编辑框_姓名, "赵六");
  press(w->编辑框_姓名, Qt::Key_Return);
  EXPECT_EQ(focus(), w->编辑框_身份证号);
  // Several: names and identity-card numbers, 300 wide; no Tab, so the
  // list keeps the focus until a pick.
  retype(w->编辑框_姓名, "李四");
  press(w->编辑框_姓名, Qt::Key_Return);
  EXPECT_EQ(items(w->列表框), (Texts{"李四 2309", "李四 2308"}));
  EXPECT_EQ(w->列表框->geometry(), QRect(80, 140, 300, 2 * 23 + 2));
  EXPECT_TRUE(w->列表框->isVisible());
  EXPECT_EQ(focus(), w->列表框);
  EXPECT_EQ(w->current_seller_id, 0);
}

// ---- the bank-card text -----------------------------------------------------------------------

TEST_F(SellerWindowTest, EnterInTheCardBoxKeepsTheTextBeforeTheFirstEqualsSign) {
  struct Case {
    const char* typed;
    const char* box;
    Texts pieces;
  };
  const std::vector<Case> cases = {
      {"123=456", "123", {"123", "456"}},
      {"6222020200112233445", "6222020200112233445", {"6222020200112233445"}},
      {"=12", "", {"", "12"}},
      {"", "", {"", "12"}},  // an empty box only moves on
  };
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    retype(w->编辑框_卡号, c.typed);
    press(w->编辑框_卡号, Qt::Key_Return);
    EXPECT_EQ(w->编辑框_卡号->text_utf8(), c.box);
    EXPECT_EQ(w->card_text_pieces, c.pieces);
    EXPECT_EQ(focus(), w->编辑框_参数1);
  }
}

// ---- the identity card ------------------------------------------------------------------------

TEST_F(SellerWindowTest, AReaderOnTheThirdPortFillsTheBoxesEvenWhenOffAndTheFocusMovesOn) {
  fake().results("CVR_InitComm *", {2});
  fake().results("CVR_InitComm 1003", {1});
  fake().writes_wz(card_file("张三", "黑龙江省哈尔滨市南岗区", kNumber));
  auto w = open_window();
  start_new(*w, "J1", "大豆");
  type_text(w->编辑框_姓名, "张");
  press_space(*w);
  EXPECT_EQ(seller_boxes(*w), (Texts{"张三", kNumber, "黑龙江省哈尔滨市南岗区", "", "", "", ""}));
  EXPECT_FALSE(w->编辑框_身份证号->isEnabled());
  // 电话 is off for 大豆: on from the name box to 车牌号.
  EXPECT_EQ(focus(), w->编辑框_车牌号);
  EXPECT_EQ(w->标签_其它->text(), "");
  EXPECT_EQ(fake().calls(), (Texts{"CVR_InitComm(1001)=2", "CVR_InitComm(1002)=2", "CVR_InitComm(1003)=1",
                                   "CVR_Authenticate()=1", "CVR_Read_Content(4)=1", "CVR_CloseComm()"}));
  expect_clean_end();

  // With 电话 on, the focus goes there.
  fake().reset();
  fake().writes_wz(card_file("李四", "大庆", "23060219851212001X"));
  click(w->按钮_清除);
  start_new(*w, "J2", "玉米");
  press_space(*w);
  EXPECT_EQ(seller_boxes(*w), (Texts{"李四", "23060219851212001X", "大庆", "", "", "", ""}));
  EXPECT_EQ(focus(), w->编辑框_电话);
  expect_clean_end();

  // The holder goes into the ticket and a new seller.
  save_gross(*w);
  EXPECT_EQ(query("SELECT 姓名, 身份证号, 住址 FROM 收购数据表 WHERE 检质证号 = 'J2'"),
            (Rows{{"李四", "23060219851212001X", "大庆"}}));
  EXPECT_EQ(query("SELECT 姓名, 身份证号, 住址 FROM 售粮人"), (Rows{{"李四", "23060219851212001X", "大庆"}}));
}

TEST_F(SellerWindowTest, EveryFailureIsAHintAndChangesNothing) {
  const long long found = add_seller("王五", "2301", "东风乡", "139", "四轮车", "黑A1", "6222");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::vector<int>>> results;
    std::optional<std::string> wz;  // what the read writes; nullopt: nothing
    const char* hint;
  };
  const std::string good = card_file("张三", "哈尔滨", kNumber);
  const std::vector<Case> cases = {
      {"library failed", {{"CVR_InitComm *", {0}}}, good, "身份证动态库加载失败！"},
      {"open failed", {{"CVR_InitComm *", {2}}}, good, "打开身份证阅读器失败"},
      {"not authenticated", {{"CVR_Authenticate", {0}}}, good, "身份证认证失败,请重新放置。"},
      {"read failed", {{"CVR_Read_Content", {3}}}, good, "读身份证失败"},
      {"read without a file", {}, std::nullopt, "读身份证失败"},
      {"five lines", {}, text::utf8_to_gbk("张三\r\n男\r\n汉\r\n19900101\r\n哈尔滨\r\n"), "身份证信息无效,请重新放置。"},
      {"not a card number", {}, card_file("张三", "哈尔滨", "2301"), "身份证信息无效,请重新放置。"},
      {"not gb18030", {}, good + "\xFF", "身份证信息无效,请重新放置。"},
      {"over 64 KB", {}, good + std::string(64 * 1024, '\n'), "身份证信息无效,请重新放置。"},
  };
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  type_text(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  ASSERT_EQ(w->current_seller_id, found);
  const Texts before = seller_boxes(*w);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake().reset();
    for (const auto& [function, values] : c.results) ASSERT_TRUE(fake().results(function, values));
    if (c.wz) {
      fake().writes_wz(*c.wz);
    } else {
      fake().writes_no_wz();
    }
    press_space(*w);
    EXPECT_EQ(w->标签_其它->text().toStdString(), c.hint);
    EXPECT_EQ(seller_boxes(*w), before);
    EXPECT_EQ(w->current_seller_id, found);
    EXPECT_EQ(focus(), w->编辑框_姓名);
    EXPECT_TRUE(dialogs.prompts().empty()) << "never a message box";
    expect_clean_end();
  }
}

TEST_F(SellerWindowTest, AnUnknownOpenResultCountsAsOpen) {
  fake().results("CVR_InitComm *", {5});
  fake().writes_wz(card_file("张三", "哈尔滨", kNumber));
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  press_space(*w);
  EXPECT_EQ(w->编辑框_姓名->text_utf8(), "张三");
  EXPECT_EQ(fake().calls().front(), "CVR_InitComm(1001)=5");
  expect_clean_end();
}

TEST_F(SellerWindowTest, AStaleCardFileIsNeverRead) {
  fake().writes_no_wz();
  write_file("wz.txt", card_file("王五", "哈尔滨", "230103198001011234"));
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  press_space(*w);
  EXPECT_EQ(w->标签_其它->text(), "读身份证失败");
  EXPECT_EQ(w->编辑框_姓名->text_utf8(), "");
  EXPECT_EQ(fake().reads_finding_wz(), 0);
  expect_clean_end();
}

TEST_F(SellerWindowTest, TheCardKeepsTheSellerFoundOnlyWhenItIsTheirs) {
  const long long found = add_seller("王五", "23010219900101123X", "东风乡", "139", "四轮车", "黑A1", "6222");
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  type_text(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  ASSERT_EQ(w->current_seller_id, found);
  // The seller's own card (its check character in the other case).
  fake().writes_wz(card_file("王五", "民主村", "23010219900101123x"));
  press_space(*w);
  EXPECT_EQ(w->current_seller_id, found);
  save_gross(*w);
  EXPECT_EQ(sellers(), (Rows{{id(found), "王五", "23010219900101123x", "民主村", "139", "四轮车", "黑A1", "6222"}}));

  // Another person's card: the one found is left alone.
  start_new(*w, "J2", "玉米");
  type_text(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  ASSERT_EQ(w->current_seller_id, found);
  fake().writes_wz(card_file("赵六", "大庆", kNumber));
  press_space(*w);
  EXPECT_EQ(w->current_seller_id, 0);
  save_gross(*w);
  EXPECT_EQ(sellers(), (Rows{{id(found), "王五", "23010219900101123x", "民主村", "139", "四轮车", "黑A1", "6222"},
                             {id(found + 1), "赵六", kNumber, "大庆", "139", "四轮车", "黑A1", "6222"}}));
  expect_clean_end();
}

TEST_F(SellerWindowTest, NoLibraryAtTheSettingsPlaceIsAHintAndTheTicketGoesOn) {
  const std::string place = folder + "/厂商/libtermb.so";
  ASSERT_TRUE(ini::write_key(path("config.ini"), "身份证阅读器", "动态库", place));
  fs::copy_file(FAKE_TERMB_LIBRARY, path("libtermb.so"));  // not taken instead of the setting's
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  type_text(w->编辑框_姓名, "王五");
  press_space(*w);
  EXPECT_EQ(w->标签_其它->text(), "身份证动态库加载失败！");
  EXPECT_EQ(w->编辑框_姓名->text_utf8(), "王五");
  EXPECT_FALSE(tickets::card_reader(station).is_loaded());
  expect_clean_end();

  // Installed while the window is open: the next Space loads it.
  fs::create_directories(fs::path(place).parent_path());
  fs::copy_file(FAKE_TERMB_LIBRARY, place);
  press_space(*w);
  ASSERT_TRUE(tickets::card_reader(station).is_loaded());
  EXPECT_EQ(tickets::card_reader(station).library_path(), place);
  EXPECT_EQ(w->标签_其它->text(), "读身份证失败") << "the fresh fake writes no file";
  expect_clean_end();

  save_gross(*w);
  EXPECT_EQ(query("SELECT 检质证号, 姓名 FROM 收购数据表"), (Rows{{"J1", "王五"}}));
  EXPECT_EQ(query("SELECT 姓名 FROM 售粮人"), (Rows{{"王五"}}));
}

TEST_F(SellerWindowTest, ASpaceFromAnInputMethodIsTextAndAHeldSpaceReadsOnce) {
  fake().writes_wz(card_file("张三", "哈尔滨", kNumber));
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  ASSERT_EQ(focus(), w->编辑框_姓名);
  // Composed, then committed with the space the input method took.
  QInputMethodEvent compose("wang", {});
  QApplication::sendEvent(w->编辑框_姓名, &compose);
  QInputMethodEvent commit;
  commit.setCommitString("王 ");
  QApplication::sendEvent(w->编辑框_姓名, &commit);
  // A committed space that comes as a key without a key code.
  QKeyEvent text_key(QEvent::KeyPress, 0, Qt::NoModifier, " ");
  QApplication::sendEvent(w->编辑框_姓名, &text_key);
  settle();
  EXPECT_EQ(w->编辑框_姓名->text_utf8(), "王  ");
  EXPECT_TRUE(fake().calls().empty());

  // The Space key itself reads; its repeats while held are swallowed.
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(w->编辑框_姓名, &space);
  w->编辑框_姓名->setFocus();
  settle();
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  QApplication::sendEvent(w->编辑框_姓名, &repeat);
  settle();
  EXPECT_EQ(w->编辑框_姓名->text_utf8(), "张三");
  EXPECT_EQ(fake().calls().size(), 4u) << "one read";
  expect_clean_end();
}

}  // namespace
}  // namespace purchase_test
