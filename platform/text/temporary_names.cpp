/*
 * Builds and recognises the names of hidden temporary files. The template ends in a run of X that
 * stands for random characters, and the recogniser takes a name apart from its end. Both must keep
 * to one shape, so they draw on the same constants.
 */
#include "platform/text/text.h"

namespace text {

namespace {

constexpr std::string_view kMark = ".station-";
constexpr std::string_view kJournal = "-journal";
constexpr std::size_t kRandomLength = 6;

bool is_lower_word(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < 'a' || c > 'z') return false;
  return true;
}

bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string temporary_file_template(std::string_view base_name, std::string_view tag) {
  std::string name = ".";
  name += base_name;
  name += kMark;
  name += tag;
  name += '~';
  name.append(kRandomLength, 'X');
  return name;
}

bool is_temporary_file_name(std::string_view name) {
  // One suffix at most comes off: after "-journal-journal" the last six characters are "ournal",
  // and the "j" before them is not "~".
  if (name.size() > kJournal.size() && name.substr(name.size() - kJournal.size()) == kJournal)
    name.remove_suffix(kJournal.size());
  // "." base ".station-" tag "~" XXXXXX
  if (name.size() < 1 + 1 + kMark.size() + 1 + 1 + kRandomLength || name.front() != '.') return false;
  const std::string_view random = name.substr(name.size() - kRandomLength);
  for (char c : random)
    if (!is_letter_or_digit(c)) return false;
  name.remove_suffix(kRandomLength);
  if (name.back() != '~') return false;
  name.remove_suffix(1);
  // The search runs from the right, so a base name may itself contain ".station-".
  const std::size_t mark = name.rfind(kMark);
  if (mark == std::string_view::npos || mark < 2) return false;  // a base name of one character at least
  if (!is_lower_word(name.substr(mark + kMark.size()))) return false;
  return is_plain_file_name(name);
}

}  // namespace text
