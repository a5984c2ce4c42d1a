// The read and write forms of the price and formula tables, on real data
// files in a temporary folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

#include "formulas/tables.h"
#include "platform/db/connection.h"
#include "testing/test_data_file.h"

namespace t = formulas::tables;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// ---- encodings ------------------------------------------------------------------

struct SplitCase {
  // The text as stored in the grade price column, and the pieces it should split into.
  std::string text;
  std::vector<std::string> pieces;
};

// The quotes keep the empty text visible in the name of a failing case.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class GradePriceSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(GradePriceSplit, GivesAtMostTenPiecesGradeOneFirst) {
  EXPECT_EQ(t::split_grade_prices(GetParam().text), GetParam().pieces);
}

// Empty text gives no piece at all, while ";;" gives three empty ones: n separators make n + 1
// pieces, cut off after the tenth. In "1;2;...;12" the pieces 11 and 12 are dropped.
INSTANTIATE_TEST_SUITE_P(
    Texts, GradePriceSplit,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"2.4", {"2.4"}}, SplitCase{"2.4;2.3;2.2", {"2.4", "2.3", "2.2"}},
                      SplitCase{";;", {"", "", ""}}, SplitCase{"2.4;;", {"2.4", "", ""}},
                      SplitCase{"1;2;3;4;5;6;7;8;9;10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
                      // An eleventh piece is no grade.
                      SplitCase{"1;2;3;4;5;6;7;8;9;10;11;12",
                                {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}));

// Writing is the inverse of reading for a full set of ten. Gaps in the middle keep their
// separators, so 1.1 is still grade ten after the round trip. Joining does not check the texts: 一
// passes through, and refusing it is the task of first_grade_not_a_number().
TEST(GradePrices, JoinWritesTenPiecesThatSplitBack) {
  t::GradePrices grades{"2.4", "2.3", "", "一", "", "", "", "", "", "1.1"};
  const std::string joined = t::join_grade_prices(grades);
  EXPECT_EQ(joined, "2.4;2.3;;一;;;;;;1.1");
  EXPECT_EQ(t::grade_prices_of(joined), grades);
  // Ten empty grades need nine separators, so a price list without prices is not stored as an
  // empty text.
  EXPECT_EQ(t::join_grade_prices(t::GradePrices{}), ";;;;;;;;;");
}

TEST(GradePrices, MissingGradesAreEmpty) {
  // Unlike split_grade_prices(), which returns as many pieces as it finds, this fills a fixed set
  // of ten, so callers can index any grade of a short list.
  const t::GradePrices grades = t::grade_prices_of("2.4;2.3");
  EXPECT_EQ(grades[0], "2.4");
  EXPECT_EQ(grades[1], "2.3");
  for (std::size_t i = 2; i < grades.size(); ++i) EXPECT_EQ(grades[i], "") << i;
}

TEST(GradePrices, TheFirstGradeThatIsNeitherEmptyNorANumberIsNamed) {
  struct Case {
    t::GradePrices grades;
    // The index counts from zero, so 2 means the third grade; no value means that each grade is
    // empty or a number.
    std::optional<int> wrong;
  };
  // Spaces around a number are accepted, but a lone space is neither empty nor a number. A sign
  // and a missing digit on one side of the point pass; an exponent and a decimal comma don't. With
  // several wrong grades the lowest index is returned, as in the case with "abc" and "x".
  const std::vector<Case> cases = {
      {t::GradePrices{}, std::nullopt},
      {{"2.4", "2.3", "", "-1", ".5", "2.", " 2.1 ", "", "", "0"}, std::nullopt},
      {{"2.4;9", "2.3"}, 0},  // the list's own separator
      {{"2.4", "", "一"}, 2},
      {{"2.4", "2.3", "2.2", "", "", "", "", "", "", "1,5"}, 9},
      {{"", "abc", "x"}, 1},
      {{"", "1e3"}, 1},
      {{" "}, 0},
      {{"2.4", ";"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(t::join_grade_prices(c.grades));
    EXPECT_EQ(t::first_grade_not_a_number(c.grades), c.wrong);
  }
}

struct CodeCase {
  std::string last;
  std::string proposed;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << '"' << c.last << '"'; }

class CodeProposal : public ::testing::TestWithParam<CodeCase> {};

// The proposal is the whole-number part of the last code plus one, cut to its last two digits and
// padded with a zero.
TEST_P(CodeProposal, NextCodeHasTwoCharacters) {
  EXPECT_EQ(t::propose_variety_code(GetParam().last), GetParam().proposed);
}

// Traced: "123" gives 124 and so "24"; "99" gives 100 and so "00"; "2.9" counts as 2 and gives
// "03". Text and the empty string count as 0 and give "01". The wrap after 99 means that a
// proposal can be a code already in use, which insert_variety() then refuses.
INSTANTIATE_TEST_SUITE_P(Codes, CodeProposal,
                         ::testing::Values(CodeCase{"07", "08"}, CodeCase{"09", "10"}, CodeCase{"99", "00"},
                                           CodeCase{"", "01"}, CodeCase{"玉米", "01"}, CodeCase{"1", "02"},
                                           CodeCase{"123", "24"}, CodeCase{"2.9", "03"},
                                           // Beyond the range of whole numbers: no overflow.
                                           CodeCase{"99999999999999999999", "08"}));

TEST(ProtectedParameters, TenAndBelowAndNonNumbersAreProtected) {
  // The whole-number part decides: "10.9" counts as 10 and is protected, "011" counts as 11 and is
  // not. Text without a number counts as 0, so a code that can't be read falls on the protected
  // side.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"10", true}, {"1", true}, {"0", true}, {"", true}, {"abc", true},
      {"10.9", true}, {"-3", true}, {"11", false}, {"011", false}, {"100", false}};
  for (const auto& [code, is_protected] : cases) {
    EXPECT_EQ(t::is_protected_parameter(code), is_protected) << code;
  }
}

// ---- data file fixture ----------------------------------------------------------

class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override { open_new(false); }

  // Switches the fixture to a new data file, closing the current one first. path_ has to change
  // together with db_, because raw() opens its own connection by path. The two file names keep an
  // older file from meeting the one SetUp() made in the same folder.
  void open_new(bool older) {
    db_.close();
    path_ = dir_.filePath(older ? "older.dat" : "sgdat.dat").toStdString();
    // Without this wrapper a fatal failure inside the helper would end the helper alone. With it
    // open_new() returns too, and a failure during SetUp() keeps the test body from running.
    ASSERT_NO_FATAL_FAILURE(test_data::create_and_open(db_, path_, older));
  }

  // Every row of a query, each field as text.
  Rows rows(const std::string& sql) {
    return test_data::rows(db_, sql);
  }

  // A statement run on a second connection of our own, below the data layer:
  // the triggers that make a step fail on purpose.
  void raw(const std::string& sql) {
    test_data::raw_exec(path_, sql);
  }
  // SQLite fires the trigger for each row about to be deleted, so a delete that matches no row
  // still succeeds. The tests therefore need seeded rows in the named table. The trigger has a
  // fixed name, so a test can call this for one table only.
  void fail_deletes_on(const std::string& table) {
    raw("CREATE TRIGGER test_refuse_delete BEFORE DELETE ON \"" + table +
        "\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  // The same device for updates: it takes effect when the statement reaches a row of the named
  // table.
  void fail_updates_on(const std::string& table) {
    raw("CREATE TRIGGER test_refuse_update BEFORE UPDATE ON \"" + table +
        "\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }

  // A complete entry that the insert accepts. The tests start from it and spoil or change single
  // fields, so that a refusal can be put down to that field. Numbers are passed as text, the way
  // they come from an edit box.
  static t::VarietyEntry variety(const std::string& code, const std::string& name) {
    t::VarietyEntry e;
    e.code = code;
    e.name = name;
    e.in_use = true;
    e.pricing_scheme = t::kFormulaPricing;
    e.ticket_template = "玉米.grf";
    e.printer = "前台打印机";
    e.sample_addition = "0";
    e.grade_prices = "2.4;2.3;2.2;;;;;;;";
    e.yard_deduction_rate = "3";
    return e;
  }

  // The constraint keeps its default and the decimals are fixed at 2; the order is a parameter
  // because some tests depend on the sequence of calculation.
  static t::FormulaEntry formula(const std::string& variety, const std::string& parameter,
                                 t::FormulaType type, const std::string& text, const std::string& order = "1") {
    t::FormulaEntry f;
    f.variety_code = variety;
    f.parameter_code = parameter;
    f.type = type;
    f.formula = text;
    f.minimum = "0";
    f.maximum = "0";
    f.order = order;
    f.decimals = "2";
    return f;
  }

  // Two varieties, a few parameters assigned to both, formulas of each.
  void seed() {
    // Leaves 2 varieties, 4 parameter names, 4 assignments and 3 formulas; the counts in the tests
    // below start from these numbers. Parameter 12 gets a price formula for 01 but is not assigned
    // to it.
    ASSERT_TRUE(t::insert_variety(db_, variety("01", "玉米")));
    ASSERT_TRUE(t::insert_variety(db_, variety("02", "大豆")));
    ASSERT_TRUE(t::insert_parameter_name(db_, "1", "等级", true));
    ASSERT_TRUE(t::insert_parameter_name(db_, "2", "水分", true));
    ASSERT_TRUE(t::insert_parameter_name(db_, "11", "水分扣量", false));
    ASSERT_TRUE(t::insert_parameter_name(db_, "12", "杂质扣价", false));
    for (const char* v : {"01", "02"}) {
      ASSERT_TRUE(t::insert_variety_parameter(db_, {"2", v, true, "10", "30", "4", "14.5"}));
      ASSERT_TRUE(t::insert_computed_variety_parameter(db_, "11", v));
      ASSERT_TRUE(t::insert_formula(db_, formula(v, "11", t::FormulaType::weight, "([水分]-14.5)*[净重]")));
    }
    // Belongs to parameter 12 but uses 水分扣量, the name of parameter 11, in its text. The delete
    // tests use it to tell rows of a parameter from rows that merely mention it.
    ASSERT_TRUE(t::insert_formula(db_, formula("01", "12", t::FormulaType::price, "[水分扣量]*0.01")));
  }

  int count(const std::string& sql) { return std::stoi(rows(sql).at(0).at(0)); }

  // Declared before db_ and so destroyed after it: the connection is closed before the folder and
  // the files in it are removed.
  QTemporaryDir dir_;
  std::string path_;
  db::Connection db_;
};

// ---- 品种表 -------------------------------------------------------------------

TEST_F(TablesTest, NewVarietyIsTheTenValuesInColumnOrder) {
  ASSERT_TRUE(t::insert_variety(db_, variety("01", "玉米")));
  // The seventh column is written false; 使用 is stored as 1.
  EXPECT_EQ(rows("SELECT * FROM 品种表"),
            (Rows{{"01", "玉米", "真", "2", "玉米.grf", "前台打印机", "假", "0", "2.4;2.3;2.2;;;;;;;", "3"}}));

  const std::optional<t::Variety> v = t::variety_by_code(db_, "01");
  // An ASSERT, because the lines below read through the optional.
  ASSERT_TRUE(v);
  EXPECT_EQ(v->name, "玉米");
  EXPECT_TRUE(v->in_use);
  EXPECT_EQ(v->pricing_scheme, 2);
  EXPECT_EQ(v->ticket_template, "玉米.grf");
  EXPECT_EQ(v->printer, "前台打印机");
  EXPECT_EQ(v->grade_prices, "2.4;2.3;2.2;;;;;;;");
  EXPECT_DOUBLE_EQ(v->yard_deduction_rate, 3);
  EXPECT_FALSE(t::variety_by_code(db_, "02"));
}

TEST_F(TablesTest, BadVarietyInsertsAreRefusedAndStoreNothing) {
  ASSERT_TRUE(t::insert_variety(db_, variety("01", "玉米")));
  struct Case {
    const char* what;
    t::VarietyEntry entry;
  };
  std::vector<Case> cases;
  cases.push_back({"same code", variety("01", "大豆")});
  cases.push_back({"same name", variety("02", "玉米")});
  // Code and name are unused so far, so the text in the number field is the one possible reason
  // for the refusal. The next case is built the same way with an empty number, which is refused
  // rather than taken as 0.
  t::VarietyEntry bad_sample = variety("04", "高粱");
  bad_sample.sample_addition = "abc";
  cases.push_back({"text in 扦样加量", bad_sample});
  t::VarietyEntry empty_yard = variety("05", "小麦");
  empty_yard.yard_deduction_rate = "";
  cases.push_back({"empty 场地扣量", empty_yard});
  for (const Case& c : cases) {
    EXPECT_FALSE(t::insert_variety(db_, c.entry)) << c.what;
  }
  EXPECT_EQ(count("SELECT count(*) FROM 品种表"), 1);
}

TEST_F(TablesTest, VarietyListsAndLookups) {
  // The varieties are stored in the order 03, 01, 02, so that sorting by code and reading in file
  // order give different results.
  ASSERT_TRUE(t::insert_variety(db_, variety("03", "高粱")));
  ASSERT_TRUE(t::insert_variety(db_, variety("01", "玉米")));
  t::VarietyEntry unused = variety("02", "大豆");
  unused.in_use = false;
  ASSERT_TRUE(t::insert_variety(db_, unused));

  std::vector<std::string> by_code, in_file_order;
  for (const t::VarietyKey& k : t::list_varieties(db_)) by_code.push_back(k.code + k.name);
  for (const t::VarietyKey& k : t::list_varieties_unsorted(db_)) in_file_order.push_back(k.code);
  EXPECT_EQ(by_code, (std::vector<std::string>{"01玉米", "02大豆", "03高粱"}));
  EXPECT_EQ(in_file_order, (std::vector<std::string>{"03", "01", "02"}));
  EXPECT_EQ(t::in_use_variety_names(db_), (std::vector<std::string>{"高粱", "玉米"}));
  EXPECT_EQ(t::try_in_use_variety_names(db_), (std::vector<std::string>{"高粱", "玉米"}));
  EXPECT_EQ(t::all_variety_names(db_), (std::vector<std::string>{"高粱", "玉米", "大豆"}));
  // A hook that returns false makes the statements fail. The reads that return an optional must
  // then give nullopt, so that a caller can tell a failed read from a data file without varieties.
  db_.set_statement_hook([](std::string_view) { return false; });
  EXPECT_EQ(t::all_variety_names(db_), std::nullopt) << "a failed read is no empty list";
  EXPECT_EQ(t::try_in_use_variety_names(db_), std::nullopt);
  // The hook has to go before the lookups below, which need working statements.
  db_.set_statement_hook({});

  const std::optional<t::Variety> soy = t::variety_by_name(db_, "大豆");
  ASSERT_TRUE(soy);
  EXPECT_EQ(soy->code, "02");
  EXPECT_FALSE(soy->in_use);
  EXPECT_FALSE(t::variety_by_name(db_, "小麦"));
}

TEST_F(TablesTest, ChangedCodeIsCarriedToParametersAndFormulas) {
  seed();
  t::VarietyEntry e = variety("07", "白玉米");
  e.in_use = false;
  e.pricing_scheme = t::kManualPricing;
  // A value the update must not store: the row compared below still has the printer from seed().
  e.printer = "不写入";
  e.grade_prices = "9;;;;;;;;;";
  e.sample_addition = "1.5";
  e.yard_deduction_rate = "2";
  // The old code is passed separately because it is the key that finds the rows, while the entry
  // carries the new one. Here 01 becomes 07 in the variety row, its two assignments and its two
  // formulas.
  ASSERT_TRUE(t::update_variety(db_, "01", e)) << db_.last_error();

  // 打印机 and the seventh column keep what they held.
  EXPECT_EQ(rows("SELECT * FROM 品种表 WHERE 品种编号 = '07'"),
            (Rows{{"07", "白玉米", "假", "1", "玉米.grf", "前台打印机", "假", "1.5", "9;;;;;;;;;", "2"}}));
  EXPECT_EQ(count("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '07'"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM 参数计算表 WHERE 品种编号 = '07'"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '01'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM 参数计算表 WHERE 品种编号 = '01'"), 0);
  // The other variety is untouched.
  EXPECT_EQ(count("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '02'"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM 参数计算表 WHERE 品种编号 = '02'"), 1);
}

TEST_F(TablesTest, RefusedVarietyUpdatesChangeNothing) {
  seed();
  // Copies of all three tables, taken before the first attempt. They are compared once at the end,
  // so a change left behind by any of the four refused updates would show.
  const Rows varieties = rows("SELECT * FROM 品种表 ORDER BY rowid");
  const Rows parameters = rows("SELECT * FROM 品种参数表 ORDER BY rowid");
  const Rows formulas = rows("SELECT * FROM 参数计算表 ORDER BY id");

  t::VarietyEntry taken = variety("02", "玉米");
  EXPECT_FALSE(t::update_variety(db_, "01", taken)) << "a code another variety has";
  t::VarietyEntry name_taken = variety("01", "大豆");
  EXPECT_FALSE(t::update_variety(db_, "01", name_taken)) << "a name another variety has";
  t::VarietyEntry bad_number = variety("08", "玉米");
  bad_number.yard_deduction_rate = "三";
  EXPECT_FALSE(t::update_variety(db_, "01", bad_number)) << "a text that is no number";

  // Set after the other cases, so that those fail for their own reasons. The entry below is valid
  // in itself; it fails when the new code is written to the formula rows, and what was changed
  // before that has to be rolled back.
  fail_updates_on("参数计算表");
  EXPECT_FALSE(t::update_variety(db_, "01", variety("09", "玉米"))) << "the carry fails midway";

  EXPECT_EQ(rows("SELECT * FROM 品种表 ORDER BY rowid"), varieties);
  EXPECT_EQ(rows("SELECT * FROM 品种参数表 ORDER BY rowid"), parameters);
  EXPECT_EQ(rows("SELECT * FROM 参数计算表 ORDER BY id"), formulas);
  // A failed update has to end its transaction as well, or later statements on this connection
  // would become part of it.
  EXPECT_FALSE(db_.in_transaction());
}

TEST_F(TablesTest, DeletingAVarietyRemovesItsRowsFromAllThreeTables) {
  seed();
  ASSERT_TRUE(t::delete_variety(db_, "01"));
  EXPECT_EQ(count("SELECT count(*) FROM 品种表 WHERE 品种编号 = '01'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '01'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM 参数计算表 WHERE 品种编号 = '01'"), 0);
  // The totals show that 大豆 keeps its rows: one variety, two of the four assignments and one of
  // the three formulas.
  EXPECT_EQ(count("SELECT count(*) FROM 品种表"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM 品种参数表"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM 参数计算表"), 1);
}

class VarietyDeleteFailure : public TablesTest, public ::testing::WithParamInterface<const char*> {};

// Runs once for each table a variety has rows in, with the delete on that table refused. Whichever
// step fails, the rows deleted before it must come back.
TEST_P(VarietyDeleteFailure, LeavesAllThreeTablesAsTheyWere) {
  seed();
  const Rows varieties = rows("SELECT * FROM 品种表 ORDER BY rowid");
  const Rows parameters = rows("SELECT * FROM 品种参数表 ORDER BY rowid");
  const Rows formulas = rows("SELECT * FROM 参数计算表 ORDER BY id");
  // Set after the copies are taken and before the delete. 01 has rows in each of the three tables,
  // so the trigger is sure to fire.
  fail_deletes_on(GetParam());
  EXPECT_FALSE(t::delete_variety(db_, "01"));
  EXPECT_EQ(rows("SELECT * FROM 品种表 ORDER BY rowid"), varieties);
  EXPECT_EQ(rows("SELECT * FROM 品种参数表 ORDER BY rowid"), parameters);
  EXPECT_EQ(rows("SELECT * FROM 参数计算表 ORDER BY id"), formulas);
  EXPECT_FALSE(db_.in_transaction());
}

INSTANTIATE_TEST_SUITE_P(EachStep, VarietyDeleteFailure, ::testing::Values("品种表", "品种参数表", "参数计算表"));

TEST_F(TablesTest, OlderFileReadsWithoutYardRateAndRefusesTenValues) {
  // An older file has nine columns in 品种表 and no yard deduction rate. Reading fills the missing
  // rate with 0; inserting writes ten values, which SQLite refuses for a table of nine columns.
  open_new(true);
  ASSERT_TRUE(db_.execute("INSERT INTO 品种表 VALUES ('01', '玉米', TRUE, 1, 'a.grf', '', FALSE, 0, '2.4')"));
  const std::optional<t::Variety> v = t::variety_by_name(db_, "玉米");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->grade_prices, "2.4");
  EXPECT_DOUBLE_EQ(v->yard_deduction_rate, 0);
  EXPECT_FALSE(t::insert_variety(db_, variety("02", "大豆")));
}

// ---- 参数名表 -----------------------------------------------------------------

TEST_F(TablesTest, NewParameterNamesAreNotBasic) {
  ASSERT_TRUE(t::insert_parameter_name(db_, "11", "容重", true));
  ASSERT_TRUE(t::insert_parameter_name(db_, "12", "卸车费", false));
  ASSERT_TRUE(db_.execute("INSERT INTO 参数名表 (参数编号, 参数名, 输入, 基本) VALUES ('13', '净重', FALSE, TRUE)"));
  EXPECT_FALSE(t::insert_parameter_name(db_, "11", "杂质", true)) << "a number that exists";

  std::vector<std::string> shown;
  // The flag says whether basic parameters are included: false leaves out 净重 and gives two names,
  // true gives all three.
  for (const t::ParameterName& p : t::list_parameter_names(db_, false)) {
    shown.push_back(p.code + p.name + (p.entered ? "输入" : "计算") + (p.basic ? "基本" : ""));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"11容重输入", "12卸车费计算"}));
  EXPECT_EQ(t::list_parameter_names(db_, true).size(), 3u);
  EXPECT_EQ(t::non_basic_parameter_names(db_), (std::vector<std::string>{"容重", "卸车费"}));

  // The update changes the name and the entered flag; the row below shows that the basic flag
  // stays false.
  ASSERT_TRUE(t::update_parameter_name(db_, "12", "装车费", true));
  EXPECT_EQ(rows("SELECT 参数编号, 参数名, 输入, 基本 FROM 参数名表 WHERE 参数编号 = '12'"),
            (Rows{{"12", "装车费", "真", "假"}}));
}

TEST_F(TablesTest, DeletingAParameterNameRemovesItEverywhere) {
  seed();
  // The delete covers both varieties: each loses its assignment of 11 and its weight formula, so
  // two assignments and one formula are left.
  ASSERT_TRUE(t::delete_parameter_name(db_, "11"));
  EXPECT_EQ(count("SELECT count(*) FROM 参数名表 WHERE 参数编号 = '11'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM 品种参数表 WHERE 参数编号 = '11'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM 参数计算表 WHERE 参数编号 = '11'"), 0);
  // The formula that only uses its name stays.
  EXPECT_EQ(rows("SELECT 公式 FROM 参数计算表"), (Rows{{"[水分扣量]*0.01"}}));
  EXPECT_EQ(count("SELECT count(*) FROM 品种参数表"), 2);
}

TEST_F(TablesTest, ProtectedParameterNamesAreNeverDeleted) {
  seed();
  // The highest number that is still protected. It is assigned to a variety as well, so the counts
  // below would show a delete that stopped at the name but had already removed the assignment.
  // Each total is the four seeded rows plus one.
  ASSERT_TRUE(t::insert_parameter_name(db_, "10", "容重", true));
  ASSERT_TRUE(t::insert_variety_parameter(db_, {"10", "01", false, "0", "0", "0", ""}));
  EXPECT_FALSE(t::delete_parameter_name(db_, "10"));
  EXPECT_FALSE(t::delete_parameter_name(db_, "2"));
  EXPECT_EQ(count("SELECT count(*) FROM 参数名表"), 5);
  EXPECT_EQ(count("SELECT count(*) FROM 品种参数表"), 5);
}

class ParameterDeleteFailure : public TablesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ParameterDeleteFailure, LeavesAllThreeTablesAsTheyWere) {
  seed();
  const Rows names = rows("SELECT * FROM 参数名表 ORDER BY rowid");
  const Rows parameters = rows("SELECT * FROM 品种参数表 ORDER BY rowid");
  const Rows formulas = rows("SELECT * FROM 参数计算表 ORDER BY id");
  // Parameter 11 has a name row, assignments and formulas, so the trigger fires whichever table it
  // is set on.
  fail_deletes_on(GetParam());
  EXPECT_FALSE(t::delete_parameter_name(db_, "11"));
  EXPECT_EQ(rows("SELECT * FROM 参数名表 ORDER BY rowid"), names);
  EXPECT_EQ(rows("SELECT * FROM 品种参数表 ORDER BY rowid"), parameters);
  EXPECT_EQ(rows("SELECT * FROM 参数计算表 ORDER BY id"), formulas);
  EXPECT_FALSE(db_.in_transaction());
}

INSTANTIATE_TEST_SUITE_P(EachStep, ParameterDeleteFailure, ::testing::Values("品种参数表", "参数计算表", "参数名表"));

// ---- 品种参数表 ---------------------------------------------------------------

TEST_F(TablesTest, AssignedAndFreeParameters) {
  seed();
  // Adds a basic parameter that is not assigned to 01, for the list of free parameters further
  // down.
  ASSERT_TRUE(db_.execute("INSERT INTO 参数名表 (参数编号, 参数名, 输入, 基本) VALUES ('3', '净重', FALSE, TRUE)"));
  EXPECT_EQ(rows("SELECT * FROM 品种参数表 WHERE 品种编号 = '01' ORDER BY rowid"),
            (Rows{{"2", "01", "真", "10", "30", "4", "14.5"}, {"11", "01", "假", "0", "0", "0", "0"}}));

  // Name and entered flag come from 参数名表, the limits and the default from the assignment. The
  // computed parameter was assigned without any attributes and has the check off and its numbers
  // at 0.
  const std::vector<t::VarietyParameter> assigned = t::list_variety_parameters(db_, "01");
  ASSERT_EQ(assigned.size(), 2u);
  EXPECT_EQ(assigned[0].name, "水分");
  EXPECT_TRUE(assigned[0].entered);
  EXPECT_TRUE(assigned[0].value_check);
  EXPECT_DOUBLE_EQ(assigned[0].minimum, 10);
  EXPECT_DOUBLE_EQ(assigned[0].maximum, 30);
  EXPECT_DOUBLE_EQ(assigned[0].length, 4);
  EXPECT_EQ(assigned[0].default_value, "14.5");
  EXPECT_EQ(assigned[1].name, "水分扣量");
  EXPECT_FALSE(assigned[1].entered);

  // Basic parameters are offered too.
  std::vector<std::string> free;
  for (const t::ParameterName& p : t::list_free_parameters(db_, "01")) free.push_back(p.code + p.name);
  // The five names without the two assigned to 01, which are 2 and 11. The price formula under 12
  // does not make it an assigned parameter.
  EXPECT_EQ(free, (std::vector<std::string>{"1等级", "12杂质扣价", "3净重"}));
}

TEST_F(TablesTest, AttributeUpdatesAndBadNumbers) {
  seed();
  // Parameter number and variety code together find the row; the other five values replace what it
  // held.
  EXPECT_TRUE(t::update_variety_parameter(db_, {"2", "01", false, "12", "18", "5", "0"}));
  EXPECT_EQ(rows("SELECT * FROM 品种参数表 WHERE 品种编号 = '01' AND 参数编号 = '2'"),
            (Rows{{"2", "01", "假", "12", "18", "5", "0"}}));
  EXPECT_FALSE(t::update_variety_parameter(db_, {"2", "01", true, "低", "18", "5", "0"}));
  // An empty minimum is refused like any other text that is no number, while an empty default is
  // accepted, as the assignments in other tests show.
  EXPECT_FALSE(t::insert_variety_parameter(db_, {"1", "01", true, "", "18", "5", ""}));
  EXPECT_FALSE(t::insert_variety_parameter(db_, {"2", "01", true, "0", "0", "0", ""})) << "assigned already";
  EXPECT_EQ(count("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '01'"), 2);
}

TEST_F(TablesTest, RemovingAParameterFromAVarietyTakesOnlyItsFormulas) {
  seed();
  // A formula of the other variety for the same parameter, and one of this
  // variety that only names it.
  EXPECT_EQ(t::remove_variety_parameter(db_, "11", "01"), t::RemoveParameterResult::removed);
  EXPECT_EQ(count("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '01' AND 参数编号 = '11'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM 参数计算表 WHERE 品种编号 = '01' AND 参数编号 = '11'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM 参数计算表 WHERE 品种编号 = '02' AND 参数编号 = '11'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM 参数计算表 WHERE 公式 = '[水分扣量]*0.01'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '02'"), 2);
}

TEST_F(TablesTest, RemovingParameterZeroZeroKeepsTheAmountFormula) {
  // The amount formula (类型 4) is stored under 参数编号 "00"; a parameter
  // of that number assigned to the variety takes only its own formula rows.
  seed();
  ASSERT_TRUE(t::insert_parameter_name(db_, "00", "金额", false));
  ASSERT_TRUE(t::insert_computed_variety_parameter(db_, "00", "01"));
  ASSERT_EQ(t::save_amount_formula(db_, "01", "[扣后净重]*[结算单价]", "2"), t::AmountSaveResult::inserted);
  // Gives number "00" a row of each deduction type next to the amount row. The removal must select
  // by type as well as by number: filtering by number alone would take the amount formula too.
  for (t::FormulaType type : {t::FormulaType::weight, t::FormulaType::price, t::FormulaType::money})
    ASSERT_TRUE(t::insert_formula(db_, formula("01", "00", type, "[净重]*0.001")));

  EXPECT_EQ(t::remove_variety_parameter(db_, "00", "01"), t::RemoveParameterResult::removed);
  EXPECT_EQ(count("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '01' AND 参数编号 = '00'"), 0);
  // Of the four rows under "00" the one of type 4 is left.
  EXPECT_EQ(rows("SELECT 类型, 公式 FROM 参数计算表 WHERE 品种编号 = '01' AND 参数编号 = '00'"),
            (Rows{{"4", "[扣后净重]*[结算单价]"}}));
  ASSERT_TRUE(t::amount_formula_by_code(db_, "01"));
  EXPECT_EQ(t::amount_formula_by_code(db_, "01")->formula, "[扣后净重]*[结算单价]");
}

// The table whose delete is refused, and the result that must name this step.
struct RemoveFailureCase {
  const char* table;
  t::RemoveParameterResult result;
};

void PrintTo(const RemoveFailureCase& c, std::ostream* os) { *os << c.table; }

class RemoveParameterFailure : public TablesTest, public ::testing::WithParamInterface<RemoveFailureCase> {};

// Here the caller also learns which of the two deletes failed, not just that the removal did. Both
// tables must still be as they were, whichever result is returned.
TEST_P(RemoveParameterFailure, NamesTheStepAndKeepsBoth) {
  seed();
  const Rows parameters = rows("SELECT * FROM 品种参数表 ORDER BY rowid");
  const Rows formulas = rows("SELECT * FROM 参数计算表 ORDER BY id");
  fail_deletes_on(GetParam().table);
  EXPECT_EQ(t::remove_variety_parameter(db_, "11", "01"), GetParam().result);
  EXPECT_EQ(rows("SELECT * FROM 品种参数表 ORDER BY rowid"), parameters);
  EXPECT_EQ(rows("SELECT * FROM 参数计算表 ORDER BY id"), formulas);
  EXPECT_FALSE(db_.in_transaction());
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, RemoveParameterFailure,
    ::testing::Values(RemoveFailureCase{"品种参数表", t::RemoveParameterResult::parameter_row_failed},
                      RemoveFailureCase{"参数计算表", t::RemoveParameterResult::formula_rows_failed}));

TEST_F(TablesTest, TicketReadsOfTheAssignedParameters) {
  seed();
  // 等级 has a lower number than 水分 but is assigned later and with the check off. That separates the
  // two reads below: the defaults include it and put it first, the checks leave it out.
  ASSERT_TRUE(t::insert_variety_parameter(db_, {"1", "01", false, "0", "0", "2", "1"}));
  std::vector<std::string> defaults;
  for (const t::ParameterDefault& d : t::entered_parameter_defaults(db_, "01")) {
    defaults.push_back(d.name + "=" + d.default_value);
  }
  // By number, whatever the order of assignment.
  EXPECT_EQ(defaults, (std::vector<std::string>{"等级=1", "水分=14.5"}));

  // Takes the variety's name where the read above takes its code; a name that doesn't exist gives
  // an empty list.
  const std::vector<t::ParameterCheck> checks = t::checked_parameters(db_, "玉米");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].name, "水分");
  EXPECT_DOUBLE_EQ(checks[0].minimum, 10);
  EXPECT_DOUBLE_EQ(checks[0].maximum, 30);
  EXPECT_DOUBLE_EQ(checks[0].length, 4);
  EXPECT_TRUE(t::checked_parameters(db_, "小麦").empty());
}

TEST_F(TablesTest, SlotOrderReadsTheParameterNumberAsANumber) {
  seed();
  // Assigned in the order 10, 2 (by seed), 3, x, 02; as text "10" would come
  // before "2", and "x" counts as 0. Equal numbers ("2" and "02") keep their
  // assignment order.
  for (const auto& [code, name] : std::vector<std::pair<const char*, const char*>>{
           {"10", "杂质"}, {"3", "容重"}, {"x", "色泽"}, {"02", "出糙"}}) {
    ASSERT_TRUE(t::insert_parameter_name(db_, code, name, true));
  }
  // Clears the seeded assignments with a direct statement, so that the loop below alone decides
  // the order of assignment.
  ASSERT_TRUE(db_.execute("DELETE FROM 品种参数表 WHERE 品种编号 = '01'"));
  for (const char* code : {"10", "2", "3", "x", "02"}) {
    // Each parameter is entered and has the check on, so both reads return all five and their
    // orders can be compared with each other.
    ASSERT_TRUE(t::insert_variety_parameter(db_, {code, "01", true, "0", "100", "9", code}));
  }
  std::vector<std::string> in_order;
  for (const t::ParameterDefault& d : t::entered_parameter_defaults(db_, "01")) in_order.push_back(d.name);
  EXPECT_EQ(in_order, (std::vector<std::string>{"色泽", "水分", "出糙", "容重", "杂质"}));
  std::vector<std::string> checked;
  for (const t::ParameterCheck& c : t::checked_parameters(db_, "玉米")) checked.push_back(c.name);
  EXPECT_EQ(checked, in_order);
}

// ---- 参数计算表 ---------------------------------------------------------------

TEST_F(TablesTest, FormulaRowsAsTheEditorAndTheComputationTakeThem) {
  seed();
  // With the seeded formula and the next one, the rows are stored with the orders 1, 5 and -1. The
  // editor's list keeps that sequence, while the computation sorts by order and takes them as -1,
  // 1, 5.
  t::FormulaEntry later = formula("01", "11", t::FormulaType::weight, "[净重]*0.001", "5");
  later.constraint = "水分";
  later.minimum = "14";
  later.maximum = "20.5";
  ASSERT_TRUE(t::insert_formula(db_, later));
  ASSERT_TRUE(t::insert_formula(db_, formula("01", "11", t::FormulaType::weight, "[净重]*0.002", "-1")));
  // A row whose parameter has no name row is invisible to both.
  ASSERT_TRUE(t::insert_formula(db_, formula("01", "99", t::FormulaType::weight, "1")));

  std::vector<std::string> listed, computed_by_name, computed_by_code;
  for (const t::FormulaRow& f : t::list_formulas(db_, "01", t::FormulaType::weight)) listed.push_back(f.formula);
  for (const t::FormulaRow& f : t::computation_rows_by_name(db_, "玉米", t::FormulaType::weight)) {
    computed_by_name.push_back(f.formula);
  }
  for (const t::FormulaRow& f : t::computation_rows_by_code(db_, "01", t::FormulaType::weight)) {
    computed_by_code.push_back(f.formula);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"([水分]-14.5)*[净重]", "[净重]*0.001", "[净重]*0.002"}));
  EXPECT_EQ(computed_by_name, (std::vector<std::string>{"[净重]*0.002", "([水分]-14.5)*[净重]", "[净重]*0.001"}));
  EXPECT_EQ(computed_by_code, computed_by_name);

  // Index 1 is the row stored as later, the one with a constraint and bounds, so its values can't
  // be mistaken for defaults.
  const t::FormulaRow row = t::list_formulas(db_, "01", t::FormulaType::weight)[1];
  EXPECT_EQ(row.parameter_name, "水分扣量");
  EXPECT_EQ(row.parameter_code, "11");
  EXPECT_EQ(row.constraint, "水分");
  EXPECT_DOUBLE_EQ(row.minimum, 14);
  EXPECT_DOUBLE_EQ(row.maximum, 20.5);
  EXPECT_DOUBLE_EQ(row.order, 5);
  EXPECT_DOUBLE_EQ(row.decimals, 2);
  EXPECT_EQ(row.type, 1);
  EXPECT_TRUE(t::list_formulas(db_, "01", t::FormulaType::money).empty());
  EXPECT_EQ(t::list_formulas(db_, "01", t::FormulaType::price).size(), 1u);
}

TEST_F(TablesTest, FormulaModifyAndDeleteByIdAndBadNumbers) {
  seed();
  const long long id = t::list_formulas(db_, "01", t::FormulaType::price).at(0).id;
  t::FormulaEntry changed = formula("01", "12", t::FormulaType::price, "[水分扣量]*0.02", "3");
  // Finds the row by id and writes the order and the formula text together with the values that
  // stay the same.
  ASSERT_TRUE(t::update_formula(db_, id, changed));
  EXPECT_EQ(rows("SELECT 品种编号, 参数编号, 类型, 约束参数, 最小值, 最大值, 计算顺序, 公式, 保留位数 "
                 "FROM 参数计算表 WHERE id = " + std::to_string(id)),
            (Rows{{"01", "12", "2", "", "0", "0", "3", "[水分扣量]*0.02", "2"}}));

  t::FormulaEntry bad = changed;
  // The order is the one bad value. Update and insert must both refuse it, and the count below
  // shows that the insert left no row.
  bad.order = "第一";
  EXPECT_FALSE(t::update_formula(db_, id, bad));
  EXPECT_FALSE(t::insert_formula(db_, bad));
  EXPECT_EQ(count("SELECT count(*) FROM 参数计算表"), 3);

  ASSERT_TRUE(t::delete_formula(db_, id));
  EXPECT_EQ(count("SELECT count(*) FROM 参数计算表 WHERE id = " + std::to_string(id)), 0);
  EXPECT_EQ(count("SELECT count(*) FROM 参数计算表"), 2);
}

TEST_F(TablesTest, AmountFormulaIsInsertedOnceThenUpdated) {
  seed();
  EXPECT_FALSE(t::amount_formula_by_code(db_, "01"));
  // An empty formula is turned down before anything is written and has a result of its own, apart
  // from a failed statement.
  EXPECT_EQ(t::save_amount_formula(db_, "01", "", "2"), t::AmountSaveResult::no_formula);
  EXPECT_FALSE(t::amount_formula_by_code(db_, "01")) << "an empty formula is not stored";
  // Blank decimals make the statement fail. Which failure is reported depends on whether the
  // amount row exists: here there is none, so it is insert_failed, while the "x" further down
  // meets a row and gives update_failed.
  EXPECT_EQ(t::save_amount_formula(db_, "01", "[结算单价]*[净重]", ""), t::AmountSaveResult::insert_failed);
  EXPECT_EQ(t::save_amount_formula(db_, "01", "[结算单价]*[净重]", "2"), t::AmountSaveResult::inserted);
  EXPECT_EQ(t::save_amount_formula(db_, "01", "[结算单价]*[扣后净重]", "1"), t::AmountSaveResult::updated);
  EXPECT_EQ(t::save_amount_formula(db_, "01", "[结算单价]*[净重]", "x"), t::AmountSaveResult::update_failed);
  // An existing row makes no difference to the check for an empty formula; the query below still
  // finds the formula and the decimals of the one successful update.
  EXPECT_EQ(t::save_amount_formula(db_, "01", "", "3"), t::AmountSaveResult::no_formula);

  EXPECT_EQ(rows("SELECT 品种编号, 参数编号, 类型, 公式, 保留位数 FROM 参数计算表 WHERE 类型 = 4"),
            (Rows{{"01", "00", "4", "[结算单价]*[扣后净重]", "1"}}));
  const std::optional<t::FormulaRow> by_code = t::amount_formula_by_code(db_, "01");
  const std::optional<t::FormulaRow> by_name = t::amount_formula_by_name(db_, "玉米");
  ASSERT_TRUE(by_code);
  ASSERT_TRUE(by_name);
  EXPECT_EQ(by_name->formula, "[结算单价]*[扣后净重]");
  EXPECT_DOUBLE_EQ(by_name->decimals, 1);
  // Both lookups must lead to the same row, not merely to equal text.
  EXPECT_EQ(by_code->id, by_name->id);
  EXPECT_FALSE(t::amount_formula_by_name(db_, "大豆"));
  // The amount row is no deduction formula.
  EXPECT_EQ(t::computation_rows_by_code(db_, "01", t::FormulaType::amount).size(), 0u);
}

}  // namespace
