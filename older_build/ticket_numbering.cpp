#include "older_build/ticket_numbering.h"

#include <optional>

#include "platform/text/text.h"
#include "tickets/ticket_store.h"

namespace older_build {

namespace {

// The last `count` characters (UTF-8 code points) of the text.
std::string_view last_characters(std::string_view text, int count) {
  std::size_t start = text.size();
  while (start > 0 && count > 0) {
    --start;
    // A continuation byte belongs to the character that starts before it.
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) --count;
  }
  return text.substr(start);
}

}  // namespace

long long first_older_proposal(std::string_view highest) {
  // Read as a whole number the way the station reads typed numbers: "005"
  // is 5, a text that is not a number 0.
  return highest.empty() ? 1 : text::text_to_integer(last_characters(highest, 3)) + 1;
}

std::string propose_older_ticket_number(db::Connection& db) {
  const std::optional<std::string> highest = tickets::store::highest_ticket_number(db);
  if (!highest) return std::string();
  const long long first = first_older_proposal(*highest);
  // A three-character number plus the count of tickets stays far from the
  // 64-bit bound.
  return std::to_string(tickets::store::first_free_ticket_number(db, first).value_or(first));
}

}  // namespace older_build
