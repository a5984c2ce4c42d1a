// The purchase ticket entry in both builds: the next-number proposal of the
// double-click, and the impurity box with the yard rate, on the build's own
// data file and on an upgraded one.
#include <QApplication>

#include "older_build/tests/builds_fixture.h"
#include "platform/text/text.h"

namespace older_test {
namespace {

// ---- the next-number proposal ------------------------------------------------------

struct ProposalCase {
  const char* name;
  std::vector<std::pair<std::string, QDateTime>> tickets;
  std::string station;  // the newer build's proposal
  std::string older;    // the older build's
};

// The station clock stands at 2024-3-5 (date prefix 2024035).
std::vector<ProposalCase> proposal_cases() {
  const QDateTime today = at(3, 5, 9), yesterday = at(3, 4, 9);
  return {
      {"NoTicket", {}, "2024035001", "1"},
      {"SevenEightNine", {{"7", today}, {"8", today}, {"9", today}}, "10", "10"},
      // The highest as text is still 9, whose proposal 10 is taken: counted on.
      {"TenTaken", {{"7", today}, {"8", today}, {"9", today}, {"10", today}}, "11", "11"},
      // Any date; the last three characters of the highest text, 005.
      {"MixedLengthsAndDates", {{"2024034005", yesterday}, {"15", today}, {"120", today}}, "121", "6"},
      {"ShorterThanThree", {{"5", yesterday}}, "2024035001", "6"},
      {"NotANumber", {{"检A", today}}, "2024035001", "1"},
      {"EndingIn999", {{"1999", yesterday}}, "2024035001", "1000"},
      // 5000 gives 1, and 1 and 2 are taken.
      {"EndingIn000", {{"5000", yesterday}, {"1", yesterday}, {"2", yesterday}}, "2024035001", "3"},
      // The older proposal 6 and then 7 are taken.
      {"ATakenProposal", {{"2024034005", yesterday}, {"6", yesterday}, {"7", yesterday}}, "2024035001", "8"},
      // Today's 2024035001 is taken, and so the newer build counts on too.
      {"TodaysFirstTaken", {{"2024035001", yesterday}}, "2024035002", "2"},
  };
}

class ProposalTest : public BuildsTest {
 protected:
  text::ScopedTestClock clock{at(3, 5, 18)};

  std::string proposal(tickets::PurchaseTicketWindow& w) {
    double_click(w.编辑框_检质证号);
    return w.编辑框_检质证号->text_utf8();
  }
};

TEST_P(ProposalTest, TheDoubleClickProposesTheBuildsNextNumber) {
  for (const ProposalCase& c : proposal_cases()) {
    SCOPED_TRACE(c.name);
    execute("DELETE FROM 收购数据表");
    for (const auto& [number, date] : c.tickets) add_ticket(number, date);
    auto w = open_ticket_window();
    EXPECT_EQ(proposal(*w), older() ? c.older : c.station);
  }
}

TEST_P(ProposalTest, AFailingQueryProposesNothingInTheOlderBuild) {
  add_ticket("9", at(3, 5, 9));
  auto w = open_ticket_window();
  w->编辑框_检质证号->set_text("旧的");
  execute("ALTER TABLE 收购数据表 RENAME TO 收购数据表_挪开");
  // The newer build falls back on the day's first number.
  EXPECT_EQ(proposal(*w), older() ? "" : "2024035001");
  execute("ALTER TABLE 收购数据表_挪开 RENAME TO 收购数据表");
}

TEST_P(ProposalTest, AFailedCountStopsTheCountingThere) {
  for (const char* n : {"7", "8", "9", "10"}) add_ticket(n, at(3, 5, 9));
  auto w = open_ticket_window();
  // Every count of a ticket number fails; the highest number still reads.
  station.database.set_statement_hook([](std::string_view sql) {
    return sql.find("count(*) AS CS") == std::string_view::npos && sql.find("WITH RECURSIVE") == std::string_view::npos;
  });
  EXPECT_EQ(proposal(*w), older() ? "10" : "11");
  station.database.set_statement_hook({});
  EXPECT_EQ(proposal(*w), "11");
}

STATION_FOR_BOTH_BUILDS(ProposalTest);

// ---- the impurity box and the yard rate ---------------------------------------------------

class YardRateTest : public BuildsTest {
 protected:
  // A pending 玉米 ticket (yard rate 5 per thousand where the file has the
  // column) recalled, its tare taken; the impurity box then has the focus.
  void recall_and_weigh(tickets::PurchaseTicketWindow& w, const std::string& gross, const std::string& tare) {
    tickets::store::GrossRow g;
    g.number = "J1";
    g.date = at(3, 5, 8);
    g.variety = "玉米";
    g.gross = text::text_to_number(gross);
    g.weigher = kOperatorName;
    ASSERT_TRUE(tickets::store::insert_gross_ticket(station.database, g)) << station.database.last_error();
    enter_number(w, "J1");
    w.编辑框_毛重->set_text(gross);
    weights = {tare};
    w.编辑框_皮重->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), w.编辑框_掺杂);
  }
};

struct YardCase {
  const char* name;
  bool upgrade_first;  // the older build on an upgraded file
  const char* gross;
  const char* tare;
  const char* station_impurity;
  const char* station_net;
};

TEST_P(YardRateTest, TheImpurityBoxStartsAtZeroInTheOlderBuildWhateverTheFileHolds) {
  // In this order: the build's own file, then (for the older build) the
  // same file upgraded, whose 品种表 holds the rate 5.
  const std::vector<YardCase> cases = {
      {"BuildsOwnFile", false, "17345", "5000", "62", "12283"},
      // 5 × 12345 / 1000 = 61.725: 62.
      {"UpgradedFile", true, "17345", "5000", "62", "12283"},
      // The whole-number values of the weights: 17345 − 5000.
      {"FractionalWeights", true, "17345.6", "5000.4", "62", "12283"},
  };
  for (const YardCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (older() && c.upgrade_first && !file_has_newer_columns()) upgrade();
    execute("DELETE FROM 收购数据表");
    execute("DELETE FROM 品种表");
    add_variety("01", "玉米", 1, "", "收购票据.grf", 5);
    auto w = open_ticket_window();
    recall_and_weigh(*w, c.gross, c.tare);
    EXPECT_EQ(w->编辑框_掺杂->text_utf8(), older() ? "0" : c.station_impurity);
    EXPECT_EQ(w->编辑框_净重->text_utf8(), older() ? "12345" : c.station_net);
    EXPECT_EQ(w->编辑框_掺杂->selectedText().toStdString(), w->编辑框_掺杂->text_utf8()) << "selected whole";
  }
}

STATION_FOR_BOTH_BUILDS(YardRateTest);

}  // namespace
}  // namespace older_test
