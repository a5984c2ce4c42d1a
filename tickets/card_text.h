// The text of a swiped bank card in the ticket's card box (编辑框_卡号).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tickets {

// A card text cut at "=": the reader gives account number "=" further
// fields; the box keeps the account number.
struct CardTextCut {
  std::string box_text;             // the text before the first "=" (all of it without one)
  std::vector<std::string> pieces;  // every piece between the "=" (card_text_pieces)
};

// nullopt for an empty text: the box and the pieces stay as they are.
std::optional<CardTextCut> cut_card_text(std::string_view text);

}  // namespace tickets
