// The outbound ticket's number, its whole kilograms, price and amount texts,
// the modification window's "CK" rule, and which files are outbound
// templates.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "outbound/ticket_rules.h"

namespace {

// The last five characters are read as a number, one is added and the result is padded to five
// digits: "X00012" gives 12, then 13, then "CK00013". Five characters that are not all digits
// start again at "CK00001".
TEST(TicketNumber, FollowsTheLargestNumber) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "CK00001"},  // no ticket yet
      {"CK00001", "CK00002"},
      {"CK00041", "CK00042"},
      {"CK00099", "CK00100"},
      {"CK09999", "CK10000"},
      {"CK99998", "CK99999"},
      {"CK99999", "CK00000"},  // the wrap: numbers repeat after 99,999 tickets
      {"ck00041", "CK00042"},
      {"CK123", "CK00001"},    // "CK123" is no number
      {"X00012", "CK00013"},   // only the last five count
      {"出库00007", "CK00008"},
      {"CK000一二", "CK00001"},  // characters, not bytes
      {"abc", "CK00001"},
  };
  for (const auto& [largest, next] : cases) {
    EXPECT_EQ(outbound::ticket_number_after(largest), next) << "after \"" << largest << "\"";
  }
}

// The prefix is looked for without regard to case and kept as typed. Nothing is padded or trimmed,
// so "12" becomes "CK12" and the blank before "CK1" hides its prefix.
TEST(TicketNumber, TypedNumbersGetTheirPrefix) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"00012", "CK00012"}, {"12", "CK12"},         {"CK00012", "CK00012"}, {"ck00012", "ck00012"},
      {"cK7", "cK7"},       {"Ck7", "Ck7"},         {"c", "CKc"},           {"K00012", "CKK00012"},
      {"出库1", "CK出库1"}, {" CK1", "CK CK1"},
  };
  for (const auto& [typed, number] : cases) {
    EXPECT_EQ(outbound::with_ticket_prefix(typed), number) << "\"" << typed << "\"";
  }
}

TEST(TicketWeights, WholeKilogramsAreCutTowardZero) {
  EXPECT_EQ(outbound::whole_kilograms(10345.99), 10345);
  EXPECT_EQ(outbound::whole_kilograms(-10.7), -10);
  EXPECT_EQ(outbound::whole_kilograms(0.4), 0);
  // Converting a double outside the range of long long is undefined in C++, so such values must be
  // clamped before the cast, and NaN needs its own answer.
  EXPECT_EQ(outbound::whole_kilograms(1e300), std::numeric_limits<long long>::max());
  EXPECT_EQ(outbound::whole_kilograms(-1e300), std::numeric_limits<long long>::min());
  EXPECT_EQ(outbound::whole_kilograms(std::nan("")), 0);

  struct Case {
    const char* gross;
    const char* tare;
    const char* net;
  };
  // An empty box or one that is no number counts as zero, a net below zero is passed on, and a cut
  // "-0.5" leaves no minus sign.
  const std::vector<Case> cases = {
      {"35000", "15000", "20000"}, {"12345.9", "2000.5", "10345"}, {"15000", "35000", "-20000"},
      {"", "15000", "-15000"},     {"35000", "abc", "35000"},      {"35000.99", "0.99", "35000"},
      {"-0.5", "0", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outbound::net_weight_text(c.gross, c.tare), c.net) << c.gross << " - " << c.tare;
  }
}

TEST(TicketMoney, PriceAndAmountTexts) {
  EXPECT_EQ(outbound::price_text(1.2345), "1.2345");
  EXPECT_EQ(outbound::price_text(1.5), "1.5000");
  EXPECT_EQ(outbound::price_text(0), "0.0000");
  EXPECT_EQ(outbound::amount_text("1.2345", "20000"), "24690.00");
  EXPECT_EQ(outbound::amount_text("1.2345", "10345"), "12770.90");
  // As a double 2.675 lies slightly below its decimal form, so rounding the binary product would
  // give 2.67.
  EXPECT_EQ(outbound::amount_text("2.675", "1"), "2.68");  // half away from zero, on the decimal form
  EXPECT_EQ(outbound::amount_text("0.00", "20000"), "0.00");
  EXPECT_EQ(outbound::amount_text("1.5", "-100"), "-150.00");
  EXPECT_EQ(outbound::amount_text("x", "100"), "0.00");
  EXPECT_EQ(outbound::stored_ticket_amount(12770.905), 12770.91);
  // -0.125 is exact in binary, a true half: rounding half to even would give -0.12 here.
  EXPECT_EQ(outbound::stored_ticket_amount(-0.125), -0.13);
}

TEST(OutboundTemplates, OnlyPlainNamesOfTheFormCount) {
  for (const char* name : {"出库单1.grf", "出库单.grf", "出库单A.GRF", "出库单大字.Grf"}) {
    EXPECT_TRUE(outbound::is_outbound_template_name(name)) << name;
  }
  // Several of these begin and end correctly and fail on a separator alone. The backslash counts
  // as one too, whatever the platform.
  for (const char* name : {"", "收购票据.grf", "出库单1.grf.bak", "出库单1.txt", "../出库单1.grf", "出库单/../x.grf",
                           "/tmp/出库单1.grf", "出库单1\\.grf", "x出库单1.grf", "出库.grf", ".grf"}) {
    EXPECT_FALSE(outbound::is_outbound_template_name(name)) << name;
  }
}

TEST(OutboundTemplates, TheFolderListsThemByName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString();
  // Created out of order, so the sorted list below cannot come from the order of creation.
  for (const char* name : {"出库单B.grf", "出库单A.GRF", "收购票据.grf", "出库单1.grf", "config.ini", "出库单.txt"}) {
    std::ofstream(folder + "/" + name) << "{}";
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf8("出库单文件夹.grf")));  // a folder is no template
  EXPECT_EQ(outbound::outbound_template_names(folder),
            (std::vector<std::string>{"出库单1.grf", "出库单A.GRF", "出库单B.grf"}));
  // A missing folder gives an empty list, the same answer as a folder without templates.
  EXPECT_TRUE(outbound::outbound_template_names(folder + "/missing").empty());
}

}  // namespace
