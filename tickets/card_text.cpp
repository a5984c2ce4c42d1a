/*
 * Cuts the text at each "=", keeping empty pieces, so "622=" gives "622" and "", and copies the
 * first as box text.
 */
#include "tickets/card_text.h"

namespace tickets {

std::optional<CardTextCut> cut_card_text(std::string_view text) {
  if (text.empty()) return std::nullopt;
  CardTextCut cut;
  for (;;) {
    const std::size_t eq = text.find('=');
    cut.pieces.emplace_back(text.substr(0, eq));
    if (eq == std::string_view::npos) break;
    text.remove_prefix(eq + 1);
  }
  cut.box_text = cut.pieces.front();
  return cut;
}

}  // namespace tickets
