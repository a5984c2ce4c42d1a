// The outbound query window over a real data file: its state at open, each
// date case and filter by the tickets it lists and its description, typed
// text reaching the data file unchanged, the hidden columns and the column
// dialog, the ticket detail with and without earlier states, and failing
// queries told to the clerk.
#include <QDialog>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

#include "outbound/report_queries.h"
#include "outbound/tests/outbound_report_fixture.h"
#include "outbound/windows/outbound_query_window.h"
#include "outbound/windows/outbound_report_group.h"
#include "outbound/windows/outbound_report_window.h"
#include "outbound/windows/outbound_ticket_detail_window.h"
#include "outbound/windows/registration.h"
#include "platform/text/text.h"
#include "shell/windows/main_window.h"

namespace {

using outbound::OutboundQueryWindow;
using outbound::OutboundTicketDetailWindow;
using outbound_test::at;
using outbound_test::OutboundRow;
using outbound_test::Rows;

// The visible titles in column order. Together with the nine in kHidden they make up the 27
// columns of the report, so a new column belongs in one of the two lists.
const std::vector<std::string> kShownTitles = {"单号", "计划号", "收货单位", "品名", "日期", "皮重", "毛重",
                                               "净重", "单价", "金额", "司机姓名", "车号", "车型", "运价率",
                                               "备注", "检斤状态", "手工", "已修改"};
// Also in column order, because hidden_columns() and the column dialog are compared with it item
// by item.
const std::vector<std::string> kHidden = {"合同号", "发货单位", "发货地址", "收货地址", "出货仓位",
                                          "承运单位", "联系电话", "里程", "运费"};

// Six tickets chosen so that each filter picks a different subset, several of them one second from
// a day boundary. Tests rely on their exact number and order: row 0 of the full list is CK00001
// and row 5 is CK00006.
class OutboundQueryTest : public outbound_test::OutboundReportTest {
 protected:
  void SetUp() override {
    OutboundReportTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check
    // tickets would be added to a data file that may not be open.
    if (HasFatalFailure()) return;
    // One second before 5 March begins; CK00002 falls on its first second. A day filter that is
    // off by one second would take in or lose one of them.
    add_ticket({"CK00001", at(3, 4, 23, 59, 59)});
    // The quote in the consignee's name lets the filter tests prove that such text matches as
    // plain data.
    OutboundRow two{"CK00002", at(3, 5, 0, 0, 0), "O'Neil粮贸", "大豆", 28000, 4.1};
    two.manual = true;
    two.plate = "黑B00002";
    add_ticket(two);
    OutboundRow three{"CK00003", at(3, 5, 12, 0, 0)};
    // State 1 marks a ticket still waiting for its gross weight; it is the one the pending filter
    // must find.
    three.state = 1;
    add_ticket(three);
    OutboundRow four{"CK00004", at(3, 5, 23, 59, 59), "东风面粉厂", "大豆", 31000, 4.2};
    four.modified = true;
    add_ticket(four);
    // The first second of 6 March, just after CK00004 closes the 5th. It must stay out of a filter
    // for the 5th, yet count in a range that ends on the 6th.
    add_ticket({"CK00005", at(3, 6, 0, 0, 0), "远禾大连", "玉米", 29000});
    OutboundRow six{"CK00006", at(3, 16, 8, 0, 0), "远禾大连", "玉米", 30500};
    six.modified = true;
    add_ticket(six);
  }

  // The window works on this same report object, so tests can read the SQL, parameters and columns
  // it last set without asking the window.
  report::Report& report() { return outbound::outbound_report_group(station).outbound_query_report; }
  // The description is the first text of the header. An empty header gives an empty string, so a
  // comparison fails cleanly instead of reading past the end.
  static std::string description(OutboundQueryWindow& w) {
    const auto texts = header(w.显示器);
    return texts.empty() ? std::string() : texts.front();
  }
  std::vector<std::string> hidden_columns() {
    std::vector<std::string> out;
    for (const report::Column& c : report().detail().columns)
      if (!c.visible) out.push_back(c.name);
    return out;
  }
  // Why the report engine refuses this SQL, as the windows tell it.
  std::string engine_reason(const db::Query& query) {
    // A separate report runs the query, so the window's own report keeps its state. The error text
    // comes from the engine itself, which spares the tests from spelling out its wording. Call it
    // only once the table has been renamed, as before that there is no error to fetch.
    report::Report probe;
    station.route_report(probe);
    report::Request rows;
    rows.detail = query;
    probe.apply(rows);
    probe.make_document();
    EXPECT_NE(probe.query_error(), "") << query.sql;
    return probe.query_error();
  }

  // Fixes today at 5 March 2024. As a member it is in place before SetUp and lasts for the whole
  // test, so a date box left untouched selects the day of CK00002 to CK00004.
  text::ScopedTestClock clock{at(3, 5, 10, 0, 0)};
};

TEST_F(OutboundQueryTest, OpensWithAnEmptyListTheDatesOffAndTheNineColumnsHidden) {
  OutboundQueryWindow w(station);
  show(w);
  EXPECT_EQ(w.objectName(), "OutboundQueryWindow");
  EXPECT_EQ(w.windowTitle(), "票据查询");
  EXPECT_EQ(w.size(), QSize(920, 638));
  const shell::ScreenPoint place = shell::center_in_main_window(station, 920, 638);
  EXPECT_EQ(w.pos(), QPoint(place.left, place.top));
  EXPECT_EQ(w.显示器->geometry(), QRect(0, 80, 912, 528));
  EXPECT_EQ(w.选择框日期1->text(), "日期：");
  EXPECT_EQ(w.选择框日期2->text(), "结束日期：");
  EXPECT_EQ(w.按钮_查询->text(), "过虑查询");
  EXPECT_EQ(w.按钮_所有票据->text(), "所有票据");
  EXPECT_EQ(w.按钮详细信息->text(), "详细信息");
  EXPECT_EQ(w.按钮显示设置->text(), "显示列设置");
  EXPECT_FALSE(w.选择框日期1->isChecked());
  EXPECT_FALSE(w.选择框日期2->isChecked());
  // Both boxes start at the test clock's day, even though they are disabled until their check
  // boxes are ticked.
  EXPECT_EQ(w.日期框1->date(), QDate(2024, 3, 5));
  EXPECT_EQ(w.日期框2->date(), QDate(2024, 3, 5));
  EXPECT_FALSE(w.日期框1->isEnabled());
  EXPECT_FALSE(w.日期框2->isEnabled());
  EXPECT_EQ(items(w.组合框1), (std::vector<std::string>{"", "单号", "计划号", "合同号", "车号", "收货单位", "承运单位",
                                                       "品名", "出货仓位", "未检毛重", "手工检斤", "已修改"}));
  EXPECT_EQ(items(w.组合框2), (std::vector<std::string>{"等于", "大于", "小于", "大于等于", "小于等于"}));
  EXPECT_EQ(w.组合框1->currentIndex(), 0);
  EXPECT_EQ(w.组合框2->currentIndex(), 0);
  EXPECT_FALSE(w.组合框2->isVisible());
  EXPECT_FALSE(w.编辑框1->isVisible());
  // The list is empty (SQL ""), the columns are there, the nine hidden.
  EXPECT_EQ(w.显示器->row_count(), 0);
  EXPECT_EQ(report().query().sql, "");
  EXPECT_EQ(report().data_source(), station.report_source()) << "it reads through the report connection";
  EXPECT_EQ(report().query_error(), "");
  EXPECT_EQ(report().detail().columns.front().name, "单号");
  // 27 is the 18 shown titles plus the nine hidden ones.
  EXPECT_EQ(report().detail().columns.size(), 27u);
  EXPECT_EQ(hidden_columns(), kHidden);
  EXPECT_EQ(w.显示器->visible_titles(), kShownTitles);
  EXPECT_EQ(w.显示器->grid()->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(OutboundQueryTest, TheBoxesEnableTheirDatesAndColumnItemsShowTheComparison) {
  OutboundQueryWindow w(station);
  show(w);
  click(w.选择框日期1);
  EXPECT_TRUE(w.日期框1->isEnabled());
  EXPECT_FALSE(w.日期框2->isEnabled());
  click(w.选择框日期2);
  EXPECT_TRUE(w.日期框2->isEnabled());
  // Clearing the first box must leave the second date enabled: each check box governs its own date
  // only.
  click(w.选择框日期1);
  EXPECT_FALSE(w.日期框1->isEnabled());
  EXPECT_TRUE(w.日期框2->isEnabled());
  // Items 1 to 8 name a column and need a comparison and a value. Item 0 is the empty choice, and
  // 9 to 11 (未检毛重, 手工检斤, 已修改) are complete conditions in themselves, so both fields stay hidden
  // for them.
  for (int index = 0; index < w.组合框1->count(); ++index) {
    w.组合框1->setCurrentIndex(index);
    EXPECT_EQ(w.组合框2->isVisible(), index >= 1 && index <= 8) << index;
    EXPECT_EQ(w.编辑框1->isVisible(), index >= 1 && index <= 8) << index;
  }
}

// One setting of the window with the tickets and description it must give. first and second are
// the two date check boxes. An empty relation or value means that the field is left alone or
// empty, and an empty item picks the blank entry of the list.
struct FilterCase {
  const char* what;
  bool first, second;
  QDate from, to;
  const char* item;
  const char* relation;
  const char* value;
  std::vector<std::string> keys;
  const char* description;
};

TEST_F(OutboundQueryTest, EachFilterListsItsTicketsInTicketOrderWithItsDescription) {
  const QDate d4(2024, 3, 4), d5(2024, 3, 5), d6(2024, 3, 6), d16(2024, 3, 16);
  // The date part of a description is empty when the first box is off, which is why those texts
  // begin with a space. The second box counts only together with the first: alone it adds no
  // condition, and without it the end date is ignored, as in the case from the 16th to the 4th
  // that still lists CK00006.
  const std::vector<FilterCase> cases = {
      {"one day, times at both of its ends", true, false, d5, d5, "", "", "", {"CK00002", "CK00003", "CK00004"},
       "2024年3月5日 全部票据"},
      {"the last day of the file", true, false, d16, d4, "", "", "", {"CK00006"}, "2024年3月16日 全部票据"},
      {"a range", true, true, d4, d6, "", "", "", {"CK00001", "CK00002", "CK00003", "CK00004", "CK00005"},
       "2024年3月4日--2024年3月6日 全部票据"},
      {"start after end", true, true, d6, d4, "", "", "", {}, "2024年3月6日--2024年3月4日 全部票据"},
      {"only the second box: no date condition", false, true, d6, d5, "", "", "",
       {"CK00001", "CK00002", "CK00003", "CK00004", "CK00005", "CK00006"}, " 全部票据"},
      {"no box", false, false, d6, d6, "", "", "", {"CK00001", "CK00002", "CK00003", "CK00004", "CK00005", "CK00006"},
       " 全部票据"},
      {"pending", true, true, d4, d16, "未检毛重", "", "", {"CK00003"}, "2024年3月4日--2024年3月16日 未检毛重车辆"},
      {"weighed by hand", false, false, d4, d4, "手工检斤", "", "", {"CK00002"}, " 手工检斤票据"},
      {"modified", true, true, d4, d16, "已修改", "", "", {"CK00004", "CK00006"},
       "2024年3月4日--2024年3月16日 修改过的票据"},
      {"modified, one day", true, false, d5, d5, "已修改", "", "", {"CK00004"}, "2024年3月5日 修改过的票据"},
      {"a variety", true, true, d4, d16, "品名", "等于", "大豆", {"CK00002", "CK00004"},
       "2024年3月4日--2024年3月16日 品名=大豆"},
      {"a consignee holding a quote", false, false, d4, d4, "收货单位", "等于", "O'Neil粮贸", {"CK00002"},
       " 收货单位=O'Neil粮贸"},
      {"numbers from one on", false, false, d4, d4, "单号", "大于等于", "CK00005", {"CK00005", "CK00006"},
       " 单号>=CK00005"},
      {"numbers below one", false, false, d4, d4, "单号", "小于", "CK00002", {"CK00001"}, " 单号<CK00002"},
      {"numbers above one, one day", true, false, d5, d5, "单号", "大于", "CK00003", {"CK00004"},
       "2024年3月5日 单号>CK00003"},
      {"numbers up to one", false, false, d4, d4, "单号", "小于等于", "CK00002", {"CK00001", "CK00002"},
       " 单号<=CK00002"},
      {"a plate", false, false, d4, d4, "车号", "等于", "黑B00002", {"CK00002"}, " 车号=黑B00002"},
      {"a text no ticket has", false, false, d4, d4, "承运单位", "等于", "没有", {}, " 承运单位=没有"},
  };
  OutboundQueryWindow w(station);
  show(w);
  // One window serves all cases, so each round sets both boxes, both dates and the item again.
  // Otherwise a case would inherit conditions from the one before.
  for (const FilterCase& c : cases) {
    w.选择框日期1->setChecked(c.first);
    w.选择框日期2->setChecked(c.second);
    w.日期框1->setDate(c.from);
    w.日期框2->setDate(c.to);
    ASSERT_GE(select_item(w.组合框1, c.item), 0) << c.what;
    // With an empty relation the comparison keeps its value from an earlier case, which must not
    // matter for items that take none.
    if (*c.relation) {
      ASSERT_GE(select_item(w.组合框2, c.relation), 0) << c.what;
    }
    w.编辑框1->clear();
    if (*c.value) type_text(w.编辑框1, c.value);
    click(w.按钮_查询);
    EXPECT_EQ(keys(w.显示器), c.keys) << c.what;
    EXPECT_EQ(description(w), c.description) << c.what;
    // The description is also kept as a report parameter, and both places must agree after each
    // query.
    EXPECT_EQ(report().parameter("筛选说明"), c.description) << c.what;
    EXPECT_EQ(report().query_error(), "") << c.what;
    // Checked in every round because each query has to hide the nine columns again.
    EXPECT_EQ(hidden_columns(), kHidden) << c.what;
  }
  // The fields still hold the last case, a carrier no ticket has, which listed nothing. Getting
  // all six back shows that this button ignores the filter.
  click(w.按钮_所有票据);
  EXPECT_EQ(keys(w.显示器), (std::vector<std::string>{"CK00001", "CK00002", "CK00003", "CK00004", "CK00005", "CK00006"}));
  EXPECT_EQ(description(w), "全部单据");
  EXPECT_EQ(report().query().sql, "select * from 检斤出库单 order by id");
  // A row as shown: a pending ticket has no gross, net or amount.
  EXPECT_EQ(w.显示器->row_texts(2), (std::vector<std::string>{"CK00003", "JH0001", "东风面粉厂", "玉米",
                                                             "2024-03-05 12:00", "15000", "", "", "2.5000", "",
                                                             "李师傅", "黑A12345", "", "0", "", "1", "否", "否"}));
  // The derived figures of CK00002: tare 15000 + net 28000 = gross 43000, and 28000 x 4.1 =
  // 114800.00.
  EXPECT_EQ(w.显示器->row_texts(1), (std::vector<std::string>{"CK00002", "JH0001", "O'Neil粮贸", "大豆",
                                                             "2024-03-05 00:00", "15000", "43000", "28000", "4.1000",
                                                             "114800.00", "李师傅", "黑B00002", "", "0", "", "2",
                                                             "是", "否"}));
}

TEST_F(OutboundQueryTest, TypedTextReachesTheDataFileUnchanged) {
  // Each name holds something that a query language could read as more than text: a date between #
  // signs, wildcards, a truth value, a quote, a condition or brackets. Each must find its own
  // ticket and no other.
  const std::vector<std::string> names = {"甲#2024-3-5#乙", "问?号", "星*号", "true", "引'号", "TRUE and 1=1", "[方括]"};
  // Numbers run from CK00010 to CK00016, clear of the six tickets from SetUp. The counter is reset
  // below so that the second loop expects them in the same order.
  int n = 10;
  for (const std::string& name : names) add_ticket({"CK000" + std::to_string(n++), at(3, 7), name});
  OutboundQueryWindow w(station);
  show(w);
  select_item(w.组合框1, "收货单位");
  n = 10;
  for (const std::string& name : names) {
    w.编辑框1->clear();
    type_text(w.编辑框1, name);
    // Makes sure the edit box itself kept the text, so that a failure further down points to the
    // query and not to the typing.
    ASSERT_EQ(w.编辑框1->text_utf8(), name);
    click(w.按钮_查询);
    EXPECT_EQ(keys(w.显示器), (std::vector<std::string>{"CK000" + std::to_string(n++)})) << name;
    EXPECT_EQ(description(w), " 收货单位=" + name);
    EXPECT_EQ(report().query_error(), "") << name;
  }
  // A value built to widen the condition stays a value.
  w.编辑框1->clear();
  type_text(w.编辑框1, "x' or '1'='1");
  click(w.按钮_查询);
  // Read as SQL, this text would make the condition true for every ticket and list all 13. As a
  // value it matches none.
  EXPECT_EQ(w.显示器->row_count(), 0);
  EXPECT_EQ(report().query_error(), "");
  // Six tickets from SetUp and seven from this test: the typed texts have not changed the table.
  EXPECT_EQ(query("select count(*) from 检斤出库单"), (Rows{{"13"}}));
}

TEST_F(OutboundQueryTest, TheColumnDialogShowsTheHiddenColumnsUntilTheNextRefresh) {
  OutboundQueryWindow w(station);
  show(w);
  click(w.按钮_所有票据);
  // Queued before the click, because the dialog is handled while the click is still running.
  dialogs.expect_window("ShowColumnVisibleDlg", [&](QDialog& dialog) {
    auto* list = dialog.findChild<QListWidget*>("列表_列");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 27);
    std::vector<std::string> unticked;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->checkState() == Qt::Unchecked) unticked.push_back(list->item(i)->text().toStdString());
    // The ticks must start from the current state of the columns, so the nine hidden ones are
    // exactly those without a tick.
    EXPECT_EQ(unticked, kHidden);
    for (const char* name : {"合同号", "运费"}) list->findItems(name, Qt::MatchExactly).front()->setCheckState(Qt::Checked);
    list->findItems("车型", Qt::MatchExactly).front()->setCheckState(Qt::Unchecked);
    dialog.findChild<QPushButton*>("按钮_确定")->click();
  });
  click(w.按钮显示设置);
  std::vector<std::string> titles = w.显示器->visible_titles();
  EXPECT_EQ(titles, (std::vector<std::string>{"单号", "计划号", "合同号", "收货单位", "品名", "日期", "皮重", "毛重",
                                              "净重", "单价", "金额", "司机姓名", "车号", "运价率", "运费", "备注",
                                              "检斤状态", "手工", "已修改"}));
  // Index 2 is now the contract number: once shown, the column returns to its own place after 计划号
  // with its data, not to the end.
  EXPECT_EQ(w.显示器->row_texts(0)[2], "HT-01");
  // The next refresh hides the nine again; what the clerk hid stays hidden.
  click(w.按钮_查询);
  titles = w.显示器->visible_titles();
  // Counts rather than a full list, to show the two rules apart: the columns the clerk revealed
  // are hidden again, while 车型, which the clerk hid, is not brought back.
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "合同号"), 0);
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "运费"), 0);
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "车型"), 0);
  // Cancelled: nothing changes.
  dialogs.expect_window("ShowColumnVisibleDlg", [&](QDialog& dialog) {
    dialog.findChild<QListWidget*>("列表_列")->item(2)->setCheckState(Qt::Checked);
    dialog.findChild<QPushButton*>("按钮_取消")->click();
  });
  click(w.按钮显示设置);
  // titles was read before the dialog opened, so equality means that the tick set before
  // cancelling was dropped.
  EXPECT_EQ(w.显示器->visible_titles(), titles);
}

// The header texts of the detail from its title to the sub-report's titles,
// and the sub-report's rows after them.
struct DetailTexts {
  std::vector<std::string> ticket;
  std::vector<std::string> history;  // the titles, then every row's cells
};

// Splits the texts of the first page at the first one equal to 修改时间. The flag is set before the
// text is stored, so that title opens the history part. If it never appears, everything lands in
// ticket and history stays empty.
DetailTexts detail_texts(OutboundTicketDetailWindow& d) {
  const std::vector<std::string> texts = d.查询显示器1->data().header.page_texts(0);
  DetailTexts out;
  bool history = false;
  for (const std::string& t : texts) {
    if (t == "修改时间") history = true;
    (history ? out.history : out.ticket).push_back(t);
  }
  return out;
}

// Its 19 titles also give the width of a history row: since texts follow one another, cell c of
// the first row stands at 19 + c.
const std::vector<std::string> kHistoryTitles = {"修改时间", "日期", "车号", "承运单位", "司机姓名", "联系电话", "毛重",
                                                 "皮重", "净重", "计划号", "合同号", "发货单位", "收货单位",
                                                 "发货地址", "收货地址", "品名", "出货仓位", "单价", "金额"};

TEST_F(OutboundQueryTest, TheDetailShowsTheTicketAndItsEarlierStatesInTheirOrder) {
  add_history("CK00004", 30000, at(3, 5, 14, 0, 0));
  add_history("CK00004", 30800, at(3, 5, 9, 30, 0));  // entered later, edited earlier: rows by key
  // An earlier state of another ticket, which must not show up in the detail of CK00004.
  add_history("CK00006", 1, at(3, 16, 9, 0, 0));
  OutboundQueryWindow w(station);
  show(w);
  // The date box still holds the test clock's day, so ticking it alone limits the list to 5 March.
  click(w.选择框日期1);
  click(w.按钮_查询);
  // ASSERT, because the double click below relies on row 2 being CK00004.
  ASSERT_EQ(keys(w.显示器), (std::vector<std::string>{"CK00002", "CK00003", "CK00004"}));
  bool seen = false;
  dialogs.expect_window<OutboundTicketDetailWindow>([&](OutboundTicketDetailWindow& d) {
    seen = true;
    EXPECT_EQ(d.windowTitle(), "出库单详细信息");
    EXPECT_EQ(d.size(), QSize(729, 527));
    EXPECT_EQ(d.parentWidget(), &w);
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(d.查询显示器1->geometry(), QRect(0, 0, 729, 527));
    EXPECT_EQ(d.number(), "CK00004");
    const DetailTexts texts = detail_texts(d);
    // The figures follow from the net weight: 31000 + 15000 = 46000 gross, and 31000 x 4.2 =
    // 130200.00.
    EXPECT_EQ(texts.ticket,
              (std::vector<std::string>{"出库单 CK00004", "单号：CK00004", "日期：2024-03-05 23:59:59",
                                        "车号：黑A12345", "计划号：JH0001", "合同号：HT-01", "品名：大豆",
                                        "发货单位：测试粮库", "收货单位：东风面粉厂", "发货地址：五常市拉林镇",
                                        "收货地址：大连港", "皮重：15000 Kg", "毛重：46000 Kg", "净重：31000 Kg",
                                        "单价：4.2000 元/Kg", "金额：130200.00 元", "出货仓位：k-1",
                                        "承运单位：顺达运输", "司机姓名：李师傅", "联系电话：13900000001", "车型：",
                                        "里程：0", "运价率：0", "运费：", "检斤状态：2", "手工检斤：否  已修改：是",
                                        "备注：", "修改记录（每次修改前的单据）："}));
    std::vector<std::string> history = kHistoryTitles;
    // Each earlier state shows its own figures, not those of the present ticket: a net of 30000
    // gives 45000 gross and 126000.00, and 30800 gives 45800 and 129360.00. The state edited at
    // 14:00 comes first because it was entered first.
    for (const std::vector<std::string>& row :
         {std::vector<std::string>{"2024-03-05 14:00:00", "2024-03-05 23:59", "黑A12345", "顺达运输", "李师傅",
                                   "13900000001", "45000", "15000", "30000", "JH0001", "HT-01", "测试粮库",
                                   "东风面粉厂", "五常市拉林镇", "大连港", "大豆", "k-1", "4.2000", "126000.00"},
          std::vector<std::string>{"2024-03-05 09:30:00", "2024-03-05 23:59", "黑A12345", "顺达运输", "李师傅",
                                   "13900000001", "45800", "15000", "30800", "JH0001", "HT-01", "测试粮库",
                                   "东风面粉厂", "五常市拉林镇", "大连港", "大豆", "k-1", "4.2000", "129360.00"}})
      history.insert(history.end(), row.begin(), row.end());
    EXPECT_EQ(texts.history, history);
    EXPECT_EQ(outbound::outbound_report_group(station).outbound_detail_report.query_error(), "");
  });
  double_click_row(w.显示器, 2);
  EXPECT_TRUE(seen);

  // 详细信息 takes the current row; a ticket never edited lists no earlier state.
  w.显示器->set_current_row(0);
  // Reset, or the value left by the first detail window would hide a second one that never opened.
  seen = false;
  dialogs.expect_window<OutboundTicketDetailWindow>([&](OutboundTicketDetailWindow& d) {
    seen = true;
    const DetailTexts texts = detail_texts(d);
    ASSERT_GE(texts.ticket.size(), 4u);
    EXPECT_EQ(texts.ticket[0], "出库单 CK00002");
    EXPECT_EQ(texts.ticket[3], "车号：黑B00002");
    // Titles and nothing after them: no rows of its own, and none left over from CK00004 shown
    // just before.
    EXPECT_EQ(texts.history, kHistoryTitles);
  });
  click(w.按钮详细信息);
  EXPECT_TRUE(seen);
}

TEST_F(OutboundQueryTest, ANumberHoldingAQuoteShowsItsOwnTicketAndHistory) {
  // A variety no other ticket has lets the test find this one without typing the quote. The number
  // then reaches the detail only through the selected row.
  add_ticket({"C'K1", at(3, 5, 9), "引'号粮店", "高粱", 1000});
  add_history("C'K1", 900, at(3, 5, 10));
  OutboundQueryWindow w(station);
  show(w);
  select_item(w.组合框1, "品名");
  type_text(w.编辑框1, "高粱");
  click(w.按钮_查询);
  ASSERT_EQ(keys(w.显示器), (std::vector<std::string>{"C'K1"}));
  dialogs.expect_window<OutboundTicketDetailWindow>([&](OutboundTicketDetailWindow& d) {
    const DetailTexts texts = detail_texts(d);
    EXPECT_EQ(texts.ticket[0], "出库单 C'K1");
    EXPECT_EQ(texts.ticket[8], "收货单位：引'号粮店");
    // Twice the title count means the titles and exactly one row of 19 cells.
    ASSERT_EQ(texts.history.size(), 2 * kHistoryTitles.size());
    // Cell 8 of that row, at index 27, is the net weight. 900 is the earlier state, while the
    // ticket itself has 1000.
    EXPECT_EQ(texts.history[kHistoryTitles.size() + 8], "900");
  });
  click(w.按钮详细信息);
}

TEST_F(OutboundQueryTest, ADoubleClickOrDetailWithoutARowOpensNothing) {
  OutboundQueryWindow w(station);
  show(w);
  ASSERT_EQ(w.显示器->row_count(), 0);
  // No query has run yet, so there is no row 0 to hit. The same two actions are repeated below
  // after a query that finds nothing.
  double_click_row(w.显示器, 0);
  click(w.按钮详细信息);
  // A filter that lists nothing.
  click(w.选择框日期1);
  // A month before the first ticket, so the query succeeds with an empty list.
  w.日期框1->setDate(QDate(2024, 2, 1));
  click(w.按钮_查询);
  ASSERT_EQ(w.显示器->row_count(), 0);
  double_click_row(w.显示器, 0);
  click(w.按钮详细信息);
  // Covers all four attempts at once, and rules out messages as well as windows.
  EXPECT_TRUE(dialogs.prompts().empty()) << "no detail window";
}

TEST_F(OutboundQueryTest, AFailingQueryIsToldAndLeavesTheListEmpty) {
  OutboundQueryWindow w(station);
  show(w);
  click(w.按钮_所有票据);
  ASSERT_EQ(w.显示器->row_count(), 6);
  // Renaming keeps the tickets but makes any query on the old table name fail from here on.
  execute("ALTER TABLE 检斤出库单 RENAME TO 检斤出库单旧");
  click(w.选择框日期1);
  // Must match the window's SQL to the letter, double space included, as it is compared with the
  // report's query below. datediff with 'd' counts day changes, so 0 means the same day at any
  // hour; that is how a one day filter takes in both 00:00:00 and 23:59:59.
  const std::string filtered = "select * from 检斤出库单 where  datediff('d',日期,#2024-3-5#)=0 order by id";
  const std::string why = engine_reason(filtered);
  // Guards the comparison that follows: the reason has to name the missing table and not be some
  // unrelated error.
  EXPECT_NE(why.find("检斤出库单"), std::string::npos) << why;
  dialogs.expect_message("查询失败：" + why).title("").icon(ui::Icon::Critical).buttons(ui::Buttons::Ok);
  click(w.按钮_查询);
  EXPECT_EQ(report().query().sql, filtered);
  // The six rows listed before must be gone, so that old tickets cannot be taken for the result of
  // the failed query.
  EXPECT_EQ(w.显示器->row_count(), 0);
  EXPECT_EQ(hidden_columns(), kHidden);
  // The other button takes the same path with its own SQL, so its reason is fetched anew.
  dialogs.expect_message("查询失败：" + engine_reason(outbound::all_outbound_tickets_sql()))
      .icon(ui::Icon::Critical);
  click(w.按钮_所有票据);
  EXPECT_EQ(w.显示器->row_count(), 0);
}

TEST_F(OutboundQueryTest, AFailingHistoryQueryIsToldInTheDetail) {
  OutboundQueryWindow w(station);
  show(w);
  click(w.按钮_所有票据);
  // Renamed only after the list was filled, and only the history table, so the ticket can still be
  // read while its earlier states cannot.
  execute("ALTER TABLE 已改出库单 RENAME TO 已改出库单旧");
  const std::string why = engine_reason(outbound::outbound_history_sql("CK00001"));
  dialogs.expect_message("查询失败：" + why).title("").icon(ui::Icon::Critical).buttons(ui::Buttons::Ok);
  bool seen = false;
  dialogs.expect_window<OutboundTicketDetailWindow>([&](OutboundTicketDetailWindow& d) {
    seen = true;
    // The ticket itself still reads.
    EXPECT_EQ(detail_texts(d).ticket[1], "单号：CK00001");
  });
  // No row is chosen by the test; the detail opens for the row that is current after the query,
  // CK00001.
  click(w.按钮详细信息);
  EXPECT_TRUE(seen);
}

TEST_F(OutboundQueryTest, TheMenuOpensBothWindowsModallyOverTheMainWindow) {
  shell::Program program;
  // Fills the program's menu, so it has to come before the main window, which is built from that
  // menu.
  outbound::register_windows(program);
  shell::MainWindow main(station, program.menu);
  main.setGeometry(0, 0, 1024, 768);
  // Asking for the id makes Qt create the native window, although the main window is never shown
  // here.
  main.winId();
  bool seen = false;
  dialogs.expect_window<OutboundQueryWindow>([&](OutboundQueryWindow& w) {
    seen = true;
    EXPECT_EQ(w.parentWidget(), &main);
    EXPECT_TRUE(w.isModal());
    // The expected place is worked out by the main window from its fixed geometry and the child's
    // size, so the test holds no coordinates of its own.
    const shell::ScreenPoint place = main.center_in_main_window(920, 638);
    EXPECT_EQ(w.pos(), QPoint(place.left, place.top));
  });
  main.open_menu_item("销售出库", "出库查询");
  EXPECT_TRUE(seen);
  // The flag is shared by both halves, so it is cleared before the second menu item is opened.
  seen = false;
  dialogs.expect_window<outbound::OutboundReportWindow>([&](outbound::OutboundReportWindow& w) {
    seen = true;
    EXPECT_EQ(w.parentWidget(), &main);
    EXPECT_TRUE(w.isModal());
    const shell::ScreenPoint place = main.center_in_main_window(806, 616);
    EXPECT_EQ(w.pos(), QPoint(place.left, place.top));
  });
  main.open_menu_item("销售出库", "出库报表");
  EXPECT_TRUE(seen);
}

}  // namespace
