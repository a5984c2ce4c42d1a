// The ticket query window over real data files: the columns and items made
// at open, each filter by the rows it lists and its caption, all tickets,
// the column dialog, a failing query, and the detail window.
#include <QDialog>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

#include "payments/tests/query_fixture.h"
#include "payments/windows/query_group.h"
#include "payments/windows/ticket_detail_window.h"
#include "payments/windows/ticket_query_window.h"
#include "platform/db/connection.h"
#include "platform/text/text.h"

namespace {

using payments::TicketDetailWindow;
using payments::TicketQueryWindow;
using payments_test::at;
using payments_test::Rows;
using payments_test::Ticket;

// Puts five tickets around 5 March 2024, the day the test clock shows. J1 falls in the last second
// of the day before, J2 on midnight, J4 in the last second of the day and J5 on the next day, so a
// wrong day boundary changes the rows listed. The window and report() work on the same report in
// the station's query group, so a test can act on the window and check the columns and the query
// there. Rows are addressed by their position in the current list.
class TicketQueryTest : public payments_test::QueryWindowTest {
 protected:
  void SetUp() override {
    QueryWindowTest::SetUp();
    // A fatal assertion in the base SetUp() returns from that function alone, so it is checked for
    // here before data is added.
    if (HasFatalFailure()) return;
    // The flag marks a basic parameter, as 等级 and 水分 are; 杂质 and 容重 are the ones the window has to
    // add for itself.
    add_parameter_name("01", "等级", true);
    add_parameter_name("02", "水分", true);
    add_parameter_name("21", "杂质", false);
    add_parameter_name("22", "容重", false);
    add_ticket({"J1", at(3, 4, 23, 59, 59), "玉米", "张三"});
    Ticket j2{"J2", at(3, 5, 0, 0, 0), "玉米", "O'Neil", 8000};
    j2.modified = true;
    j2.values = {{"水分", 14.5}, {"等级", 2}};
    add_ticket(j2);
    Ticket j3{"J3", at(3, 5, 12, 0, 0), "大豆", "李四", 5000};
    j3.tare_done = false;
    j3.values = {{"水分", 15}};
    add_ticket(j3);
    Ticket j4{"J4", at(3, 5, 23, 59, 59), "玉米", "王五", 9000};
    j4.values = {{"杂质", 0.8}, {"水分", 13}, {"等级", 1}};
    j4.address = "黑龙江省五常市拉林镇红旗村三屯";
    add_ticket(j4);
    Ticket j5{"J5", at(3, 6, 8, 0, 0), "大豆", "张三", 7000};
    j5.modified = true;
    j5.values = {{"杂质", 1.5}};
    add_ticket(j5);
  }

  report::Report& report() { return payments::query_group(station).ticket_query_report; }
  static std::string caption(TicketQueryWindow& w) {
    const auto texts = w.查询显示器1->data().header.page_texts(0);
    return texts.empty() ? std::string() : texts.front();
  }

  // As a member the clock is set before SetUp() runs, so it already holds when a window asks for
  // today.
  text::ScopedTestClock clock{at(3, 5, 10, 0, 0)};
};

TEST_F(TicketQueryTest, OpensOnTodaysTicketsWithTheParameterItemsAndHiddenColumns) {
  TicketQueryWindow w(station);
  show(w);
  EXPECT_EQ(w.windowTitle(), "票据查询");
  EXPECT_EQ(w.size(), QSize(920, 638));
  EXPECT_EQ(w.查询显示器1->geometry(), QRect(0, 80, 904, 520));
  EXPECT_EQ(w.日期框1->date(), QDate(2024, 3, 5));
  EXPECT_EQ(w.日期框2->date(), QDate(2024, 3, 5));
  // The basic parameters get no item and no column.
  EXPECT_EQ(items(w.组合框1), (std::vector<std::string>{"全部票据", "未皮检结算", "修改过的票据", "检质证号", "品名",
                                                       "姓名", "身份证号", "乡", "村", "屯", "杂质", "容重"}));
  EXPECT_EQ(items(w.组合框2), (std::vector<std::string>{"等于", "大于", "小于", "大于等于", "小于等于"}));
  EXPECT_EQ(w.组合框1->currentIndex(), 0);
  EXPECT_EQ(w.组合框2->currentIndex(), 0);
  EXPECT_FALSE(w.组合框1->isEditable());
  EXPECT_FALSE(w.组合框2->isEditable());
  // The column and the field that points back to it must both exist; the column stays hidden until
  // the column dialog shows it.
  for (const char* name : {"杂质", "容重"}) {
    const report::Column* column = report().detail().column(name);
    ASSERT_NE(column, nullptr) << name;
    EXPECT_FALSE(column->visible);
    EXPECT_EQ(column->title, name);
    EXPECT_EQ(column->field, name);
    ASSERT_NE(report().detail().field(name), nullptr);
    EXPECT_EQ(report().detail().field(name)->column, name);
  }
  EXPECT_EQ(report().detail().column("水分"), nullptr);
  EXPECT_EQ(report().detail().columns.front().name, "检质证号");
  // The template's own query: today's tickets.
  EXPECT_EQ(keys(w.查询显示器1), (std::vector<std::string>{"J2", "J3", "J4"}));
  EXPECT_EQ(w.查询显示器1->grid()->selectionBehavior(), QAbstractItemView::SelectRows);
  // The address parts are columns of their own.
  w.查询显示器1->set_current_row(2);
  const std::vector<std::string> j4 = w.查询显示器1->row_texts(2);
  EXPECT_EQ(std::vector<std::string>(j4.begin(), j4.begin() + 8),
            (std::vector<std::string>{"J4", "2024-03-05 23:59", "玉米", "王五", "", "拉林镇", "红旗村", "三屯"}));
  w.resize(1000, 700);
  EXPECT_EQ(w.查询显示器1->geometry(), QRect(0, 80, 984, 582));
}

TEST_F(TicketQueryTest, TheComparisonShowsForAColumnFilterOnly) {
  TicketQueryWindow w(station);
  show(w);
  for (int index = 0; index < w.组合框1->count(); ++index) {
    w.组合框1->setCurrentIndex(index);
    // Items 0 to 2 are complete conditions; from 3 on the item is a column, which needs a
    // comparison and a value.
    EXPECT_EQ(w.组合框2->isVisible(), index > 2) << index;
    EXPECT_EQ(w.编辑框1->isVisible(), index > 2) << index;
  }
}

// `what` labels a failure. An empty `comparison` leaves the second box as an earlier case set it,
// and an empty `value` leaves the edit box cleared; `keys` are the ticket numbers expected, in
// list order.
struct FilterCase {
  const char* what;
  QDate from, to;
  const char* item;
  const char* comparison;
  const char* value;
  std::vector<std::string> keys;
  const char* caption;
};

TEST_F(TicketQueryTest, EachFilterListsItsTicketsUnderItsCaption) {
  const QDate d4(2024, 3, 4), d5(2024, 3, 5), d6(2024, 3, 6);
  // A ticket without a parameter value does not count as 0: 杂质 小于 0.9 finds J4 at 0.8 but not J1,
  // J2 or J3, which lack it, and 容重 等于 0 finds nothing.
  const std::vector<FilterCase> cases = {
      {"one day", d5, d5, "全部票据", "", "", {"J2", "J3", "J4"}, "2024年3月5日 全部票据"},
      {"a range", d4, d6, "全部票据", "", "", {"J1", "J2", "J3", "J4", "J5"}, "2024年3月4日--2024年3月6日 全部票据"},
      {"the last day of a range", d6, d6, "全部票据", "", "", {"J5"}, "2024年3月6日 全部票据"},
      {"start after end", d6, d4, "全部票据", "", "", {}, "2024年3月6日--2024年3月4日 全部票据"},
      {"a name holding a quote", d4, d6, "姓名", "等于", "O'Neil", {"J2"}, "2024年3月4日--2024年3月6日 姓名=O'Neil"},
      {"a text compared", d4, d6, "检质证号", "大于等于", "J4", {"J4", "J5"}, "2024年3月4日--2024年3月6日 检质证号>=J4"},
      {"an address part", d4, d6, "村", "等于", "红旗村", {"J4"}, "2024年3月4日--2024年3月6日 村=红旗村"},
      {"a parameter as a number", d4, d6, "杂质", "大于", "1", {"J5"}, "2024年3月4日--2024年3月6日 杂质>1"},
      {"a parameter, a fraction", d4, d6, "杂质", "小于", "0.9", {"J4"}, "2024年3月4日--2024年3月6日 杂质<0.9"},
      {"a parameter no ticket has", d4, d6, "容重", "等于", "0", {}, "2024年3月4日--2024年3月6日 容重=0"},
      {"no tare yet", d4, d6, "未皮检结算", "", "", {"J3"}, "2024年3月4日--2024年3月6日 未皮检结算票据"},
      {"modified", d4, d6, "修改过的票据", "", "", {"J2", "J5"}, "2024年3月4日--2024年3月6日 修改过的票据"},
  };
  // One window serves all cases in turn, so a filter without a comparison may run with a leftover
  // one in the box, as 未皮检结算 does after 容重, and must ignore it.
  TicketQueryWindow w(station);
  show(w);
  for (const FilterCase& c : cases) {
    w.日期框1->setDate(c.from);
    w.日期框2->setDate(c.to);
    select_item(w.组合框1, c.item);
    if (*c.comparison) select_item(w.组合框2, c.comparison);
    w.编辑框1->clear();
    if (*c.value) type_text(w.编辑框1, c.value);
    click(w.按钮_查询);
    EXPECT_EQ(keys(w.查询显示器1), c.keys) << c.what;
    EXPECT_EQ(caption(w), c.caption) << c.what;
    EXPECT_EQ(payments::query_group(station).ticket_query_sql, report().query()) << c.what;
    // An empty error tells a filter that matches nothing from a query that failed, since both
    // leave the list empty.
    EXPECT_EQ(report().query_error(), "") << c.what;
  }
}

TEST_F(TicketQueryTest, AllTicketsUpToTodayKeepTheLastFilter) {
  TicketQueryWindow w(station);
  show(w);
  select_item(w.组合框1, "修改过的票据");
  click(w.按钮_查询);
  const db::Query filtered = payments::query_group(station).ticket_query_sql;
  // The clock moves on after the window has opened: the caption must take the day of the click, 7
  // March, not the day still in the date boxes.
  clock.set(at(3, 7, 9, 0, 0));
  click(w.按钮_所有票据);
  EXPECT_EQ(caption(w), "结止到2024年3月7日所有票据");
  EXPECT_EQ(keys(w.查询显示器1), (std::vector<std::string>{"J1", "J2", "J3", "J4", "J5"}));
  EXPECT_EQ(report().query(), db::Query("select * from 查询_收购数据"));
  // The click replaces the report's query but not the one kept in the group, which still holds the
  // 修改过的票据 filter.
  EXPECT_EQ(payments::query_group(station).ticket_query_sql, filtered);
}

TEST_F(TicketQueryTest, TheColumnDialogShowsAHiddenParameterColumn) {
  TicketQueryWindow w(station);
  show(w);
  // The range takes in all five tickets, so rows 3 and 4 are J4 and J5, which have a 杂质 value, and
  // row 0 is J1, which has none.
  w.日期框1->setDate(QDate(2024, 3, 4));
  w.日期框2->setDate(QDate(2024, 3, 6));
  click(w.按钮_查询);
  dialogs.expect_window("ShowColumnVisibleDlg", [&](QDialog& dialog) {
    auto* list = dialog.findChild<QListWidget*>("列表_列");
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem*> found = list->findItems("杂质", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front()->checkState(), Qt::Unchecked);
    found.front()->setCheckState(Qt::Checked);
    dialog.findChild<QPushButton*>("按钮_确定")->click();
  });
  click(w.按钮_列设置);
  const std::vector<std::string> titles = w.查询显示器1->visible_titles();
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.back(), "杂质");
  EXPECT_EQ(w.查询显示器1->row_texts(3).back(), "0.8");
  EXPECT_EQ(w.查询显示器1->row_texts(4).back(), "1.5");
  EXPECT_EQ(w.查询显示器1->row_texts(0).back(), "");
}

TEST_F(TicketQueryTest, AFailingQueryIsToldAndLeavesTheListEmpty) {
  // The file the report engine opens no longer takes the station's
  // password (it was replaced under the running station).
  db::Connection probe;
  // SetUp() wrote the data under the old password, so a different one makes opening fail. The
  // probe must fail too, and it supplies the error text that the expected message is built from.
  station.data_file_password = "不对";
  ASSERT_FALSE(probe.open(station.data_file_path(), station.data_file_password));
  const std::string why = "查询失败：打开数据文件失败：" + probe.last_error();
  // Expected before the window is made, because opening it already runs a query; the button runs
  // another, hence the second expectation below.
  dialogs.expect_message(why).title("").icon(ui::Icon::Critical).buttons(ui::Buttons::Ok);
  TicketQueryWindow w(station);
  show(w);
  EXPECT_EQ(w.查询显示器1->row_count(), 0);
  dialogs.expect_message(why).icon(ui::Icon::Critical);
  click(w.按钮_查询);
  EXPECT_EQ(w.查询显示器1->row_count(), 0);
}

TEST_F(TicketQueryTest, ADoubleClickShowsTheTicketsItemsInOneDetailWindow) {
  TicketQueryWindow w(station);
  show(w);
  EXPECT_EQ(w.detail_window(), nullptr);
  ASSERT_EQ(keys(w.查询显示器1), (std::vector<std::string>{"J2", "J3", "J4"}));
  double_click_row(w.查询显示器1, 2);  // J4: three parameter values
  TicketDetailWindow* detail = w.detail_window();
  ASSERT_NE(detail, nullptr);
  EXPECT_TRUE(detail->isVisible());
  EXPECT_EQ(detail->parentWidget(), &w);
  EXPECT_EQ(detail->windowTitle(), "票据详单");
  EXPECT_EQ(detail->size(), QSize(625, 527));
  ui::Grid* list = detail->超级列表框1;
  ASSERT_EQ(list->columnCount(), 4);
  EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "项目");
  EXPECT_EQ(list->horizontalHeaderItem(3)->text(), "值");
  EXPECT_EQ(list->columnWidth(0), 100);
  EXPECT_EQ(list->columnWidth(1), 175);
  EXPECT_EQ(list->columnWidth(2), 100);
  EXPECT_EQ(list->columnWidth(3), 210);
  auto rows_of = [](ui::Grid* g) {
    Rows rows;
    for (int r = 0; r < g->rowCount(); ++r)
      rows.push_back({g->cell(r, 0), g->cell(r, 1), g->cell(r, 2), g->cell(r, 3)});
    return rows;
  };
  // Fixed items fill 13 rows, seven above the parameter values and six below. Values go two to a
  // row in the order the ticket was given them, so J4's three take two rows with a blank pair at
  // the end, 15 rows in all.
  const Rows j4 = {
      {"检质证号", "J4", "日期", "2024年3月5日 23:59:59"},
      {"粮食品种", "玉米", "售粮人姓名", "王五"},
      {"身份证", "", "住址", "黑龙江省五常市拉林镇红旗村三屯"},
      {"银行卡号", "", "联系电话", ""},
      {"车种", "", "车牌号", ""},
      {"毛重", "14000", "皮重", "5000"},
      {"掺杂扣量", "0", "净重", "9000"},
      {"杂质", "0.8", "水分", "13"},
      {"等级", "1", "", ""},
      {"扣量合计", "", "扣后净重", "0"},
      {"标准单价", "", "扣价合计", ""},
      {"结算单价", "", "扣款合计", ""},
      {"金额", "0", "", ""},
      {"已皮检结算", "是", "检斤员", kOperatorName},
      {"票据被修改", "否", "手工票据", "否"},
  };
  EXPECT_EQ(rows_of(list), j4);

  // A second double-click: the same window, emptied, with the new ticket, in front.
  double_click_row(w.查询显示器1, 0);  // J2: two values, modified
  EXPECT_EQ(w.detail_window(), detail);
  const Rows j2 = rows_of(list);
  // 13 fixed rows and one for the two values; rows left over from J4 would make it 29.
  ASSERT_EQ(j2.size(), 14u);
  // A time of exactly midnight is left out of the date.
  EXPECT_EQ(j2[0], (std::vector<std::string>{"检质证号", "J2", "日期", "2024年3月5日"}));
  EXPECT_EQ(j2[7], (std::vector<std::string>{"水分", "14.5", "等级", "2"}));
  EXPECT_EQ(j2[8][0], "扣量合计");
  EXPECT_EQ(j2[12], (std::vector<std::string>{"已皮检结算", "是", "检斤员", kOperatorName}));
  EXPECT_EQ(j2[13], (std::vector<std::string>{"票据被修改", "是", "手工票据", "否"}));
  EXPECT_TRUE(detail->isActiveWindow());

  // 关闭 closes it; the next double-click opens a new one.
  click(detail->按钮_关闭详单);
  EXPECT_EQ(w.detail_window(), nullptr);
  double_click_row(w.查询显示器1, 1);  // J3: no tare, one value (odd)
  ASSERT_NE(w.detail_window(), nullptr);
  // Read through detail_window() and not through `detail`, which points to the window just closed.
  const Rows j3 = rows_of(w.detail_window()->超级列表框1);
  EXPECT_EQ(j3[7], (std::vector<std::string>{"水分", "15", "", ""}));
  EXPECT_EQ(j3[12][1], "否");
}

TEST_F(TicketQueryTest, ADetailOfATicketGoneMeanwhileShowsItsLabelsOnly) {
  TicketQueryWindow w(station);
  show(w);
  // The ticket goes from the table after the list was loaded, so the double-click still finds J3's
  // row but the detail finds no ticket.
  execute("delete from 收购数据表 where 检质证号='J3'");
  double_click_row(w.查询显示器1, 1);
  ASSERT_NE(w.detail_window(), nullptr);
  ui::Grid* list = w.detail_window()->超级列表框1;
  EXPECT_EQ(list->rowCount(), 14);  // its value row of 水分 is still there
  EXPECT_EQ(list->cell(0, 0), "检质证号");
  EXPECT_EQ(list->cell(0, 1), "");
  // 已皮检结算 stays blank: without a ticket it is neither 是 nor 否.
  EXPECT_EQ(list->cell(12, 1), "");
}

}  // namespace
