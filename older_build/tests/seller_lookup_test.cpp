// The seller lookup of the purchase ticket window in both builds (Enter in
// the name box): what the list of namesakes shows and how wide it is, and
// where the focus goes after no match, one match and several.
#include <QApplication>
#include <QTest>

#include "older_build/tests/builds_fixture.h"

namespace older_test {
namespace {

class SellerLookupTest : public BuildsTest {
 protected:
  void SetUp() override {
    BuildsTest::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
             {"4", "姓名"}, {"5", "身份证号"}, {"6", "住址"}, {"7", "联系电话"}, {"8", "车型"}, {"9", "车牌号"},
             {"10", "银行卡号"}})
      add_parameter_name(code, name, true);
    // 玉米 switches on 姓名, 身份证号 and 车牌号; 大豆 姓名, 住址 and 车牌号.
    add_variety("01", "玉米", 1, "");
    add_variety("02", "大豆", 1, "");
    for (const auto& [variety, parameter] : std::vector<std::pair<std::string, std::string>>{
             {"01", "4"}, {"01", "5"}, {"01", "9"}, {"02", "4"}, {"02", "6"}, {"02", "9"}})
      ASSERT_TRUE(t::insert_variety_parameter(station.database, {parameter, variety, false, "0", "0", "0", ""}))
          << station.database.last_error();
    wang = add_seller("王五", "2301", "东风乡", "139", "四轮车", "黑A1", "6222");
    li_first = add_seller("李四", "2309", "红旗村", "138", "货车", "黑B9", "6229");
    add_seller("李四", "2308", "民主村", "137", "拖拉机", "黑B8", "6228");
  }

  long long add_seller(const std::string& name, const std::string& id_number, const std::string& address,
                       const std::string& phone, const std::string& vehicle, const std::string& plate,
                       const std::string& card) {
    execute("INSERT INTO 售粮人 (姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {name, id_number, address, phone, vehicle, plate, card});
    return std::stoll(query("SELECT max(id) FROM 售粮人")[0][0]);
  }

  // A new ticket of the variety, the name typed and Enter pressed.
  void look_up(tickets::PurchaseTicketWindow& w, const std::string& variety, const std::string& name) {
    enter_number(w, "J1");
    ASSERT_TRUE(w.列表框->isVisible()) << "the variety list";
    choose_item(w.列表框, variety);
    w.编辑框_姓名->setFocus();
    settle();
    type_text(w.编辑框_姓名, name);
    press(w.编辑框_姓名, Qt::Key_Return);
  }

  static std::string focus_name() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : "(none)";
  }

  long long wang = 0;
  long long li_first = 0;
};

struct FocusCase {
  const char* name;
  const char* variety;
  const char* typed;
  const char* station_focus;
  const char* older_focus;
};

TEST_P(SellerLookupTest, TheFocusAfterNoMatchAndOneMatch) {
  const std::vector<FocusCase> cases = {
      // The older build does not move the focus; Enter's Tab takes it to the
      // next enabled box after the name.
      {"OneMatch", "玉米", "王五", "编辑框_车牌号", "编辑框_身份证号"},
      {"OneMatchPastDisabledBoxes", "大豆", "王五", "编辑框_车牌号", "编辑框_住址"},
      {"Nobody", "玉米", "赵六", "编辑框_身份证号", "编辑框_身份证号"},
      {"NobodyPastDisabledBoxes", "大豆", "赵六", "编辑框_住址", "编辑框_住址"},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = open_ticket_window();
    look_up(*w, c.variety, c.typed);
    EXPECT_EQ(focus_name(), older() ? c.older_focus : c.station_focus);
    EXPECT_FALSE(w->列表框->isVisible());
    const bool found = std::string(c.typed) == "王五";
    EXPECT_EQ(w->current_seller_id, found ? wang : 0);
    // One match fills the boxes the variety switched on, and no other.
    EXPECT_EQ(w->编辑框_车牌号->text_utf8(), found ? "黑A1" : "");
    EXPECT_EQ(w->编辑框_电话->text_utf8(), "");
  }
}

TEST_P(SellerLookupTest, NamesakesAreListedAndTheListKeepsTheFocusUntilAPick) {
  auto w = open_ticket_window();
  look_up(*w, "玉米", "李四");
  EXPECT_EQ(items(w->列表框), older() ? (std::vector<std::string>{"李四 2309", "李四 2308"})
                                      : (std::vector<std::string>{"李四 黑B9", "李四 黑B8"}));
  // Same place and row height, wider in the older build.
  EXPECT_EQ(w->列表框->geometry(), QRect(80, 140, older() ? 300 : 200, 2 * 23 + 2));
  // No Tab: it would take the focus from the list and close it.
  EXPECT_TRUE(w->列表框->isVisible());
  EXPECT_EQ(focus_name(), "列表框");
  EXPECT_EQ(w->current_seller_id, 0);
  // The pick takes all six and goes on to the plate, in both builds.
  choose_item(w->列表框, older() ? "李四 2309" : "李四 黑B9");
  settle();
  EXPECT_EQ(w->current_seller_id, li_first);
  EXPECT_EQ(w->编辑框_住址->text_utf8(), "红旗村");
  EXPECT_EQ(w->编辑框_车牌号->text_utf8(), "黑B9");
  EXPECT_EQ(focus_name(), "编辑框_车牌号");
}

STATION_FOR_BOTH_BUILDS(SellerLookupTest);

}  // namespace
}  // namespace older_test
