/*
 * Runs tickets::cut_card_text over a table of texts and compares the text for the box and the list
 * of pieces, or the absence of a result.
 */
#include "tickets/card_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(CardText, KeepsTheTextBeforeTheFirstEqualsSign) {
  struct Case {
    const char* text;
    std::optional<tickets::CardTextCut> cut;
  };
  using Pieces = std::vector<std::string>;
  // An "=" at either end leaves an empty piece, so "6222=" gives two pieces, while the empty text
  // gives no result at all.
  const std::vector<Case> cases = {
      {"123=456", tickets::CardTextCut{"123", Pieces{"123", "456"}}},
      {"6222020200112233445", tickets::CardTextCut{"6222020200112233445", Pieces{"6222020200112233445"}}},
      {"=12", tickets::CardTextCut{"", Pieces{"", "12"}}},
      {"6222=4912=120", tickets::CardTextCut{"6222", Pieces{"6222", "4912", "120"}}},
      {"6222=", tickets::CardTextCut{"6222", Pieces{"6222", ""}}},
      {"=", tickets::CardTextCut{"", Pieces{"", ""}}},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<tickets::CardTextCut> cut = tickets::cut_card_text(c.text);
    // Stops the test on a mismatch, so the lines below never read an empty optional.
    ASSERT_EQ(cut.has_value(), c.cut.has_value()) << c.text;
    if (!cut) continue;
    EXPECT_EQ(cut->box_text, c.cut->box_text) << c.text;
    EXPECT_EQ(cut->pieces, c.cut->pieces) << c.text;
  }
}

}  // namespace
