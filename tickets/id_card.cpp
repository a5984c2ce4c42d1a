// The identity-card read: the reader's calls, then its wz.txt.
#include "tickets/id_card.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/idcard/reader.h"
#include "platform/ini/ini.h"
#include "platform/text/text.h"

namespace tickets {
namespace {

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";  // U+3000

bool is_ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim_blanks(std::string_view s) {
  for (;;) {
    if (!s.empty() && is_ascii_blank(s.front())) {
      s.remove_prefix(1);
    } else if (s.substr(0, kFullWidthSpace.size()) == kFullWidthSpace) {
      s.remove_prefix(kFullWidthSpace.size());
    } else {
      break;
    }
  }
  for (;;) {
    if (!s.empty() && is_ascii_blank(s.back())) {
      s.remove_suffix(1);
    } else if (s.size() >= kFullWidthSpace.size() &&
               s.substr(s.size() - kFullWidthSpace.size()) == kFullWidthSpace) {
      s.remove_suffix(kFullWidthSpace.size());
    } else {
      break;
    }
  }
  return s;
}

// A line ends at LF, a CR before it belongs to the break; a last line
// without a break still counts, an empty rest after the last LF does not.
std::vector<std::string_view> split_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  while (!s.empty()) {
    const std::size_t lf = s.find('\n');
    std::string_view line = s.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    s.remove_prefix(lf + 1);
  }
  return lines;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 18 characters: 17 digits and a check character, a digit or X.
bool is_card_number(std::string_view n) {
  if (n.size() != 18) return false;
  for (std::size_t i = 0; i < 17; ++i) {
    if (!is_digit(n[i])) return false;
  }
  return is_digit(n[17]) || n[17] == 'X' || n[17] == 'x';
}

// Removes wz.txt; true when it is gone (also when there was none).
bool remove_card_file(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return !ec;
}

}  // namespace

std::optional<IdCard> parse_card_file(std::string_view bytes) {
  if (bytes.size() > kIdCardFileLimit) return std::nullopt;
  const std::optional<std::string> utf8 = text::gb18030_to_utf8(bytes);
  if (!utf8) return std::nullopt;
  const std::vector<std::string_view> lines = split_lines(*utf8);
  if (lines.size() < 6) return std::nullopt;
  IdCard card;
  card.name = std::string(trim_blanks(lines[0]));
  card.address = std::string(trim_blanks(lines[4]));
  card.number = std::string(trim_blanks(lines[5]));
  if (card.name.empty() || text::gbk_length(card.name) > kIdCardNameBytes) return std::nullopt;
  if (text::gbk_length(card.address) > kIdCardAddressBytes) return std::nullopt;
  if (!is_card_number(card.number)) return std::nullopt;
  return card;
}

CardFileStatus read_card_file(const std::string& path, IdCard* card) {
  // A plain file only: a pipe or a device in its place would block the read.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return CardFileStatus::Missing;
  std::ifstream in(path, std::ios::binary);
  if (!in) return CardFileStatus::Missing;
  // One byte beyond the limit tells a file that is too long.
  std::string bytes(kIdCardFileLimit + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return CardFileStatus::Missing;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  std::optional<IdCard> parsed = parse_card_file(bytes);
  if (!parsed) return CardFileStatus::Invalid;
  *card = std::move(*parsed);
  return CardFileStatus::Read;
}

std::string id_card_library_setting(const std::string& program_folder) {
  return ini::read_key(program_folder + "/config.ini", "身份证阅读器", "动态库");
}

namespace {

// The read up to the card file; the hint of a failure, "" when wz.txt is
// there to be read.
std::string run_reader(idcard::Reader& reader, const std::string& program_folder, const std::string& card_file) {
  if (!reader.is_loaded() && !reader.load(id_card_library_setting(program_folder), program_folder)) {
    return kIdCardLibraryFailed;
  }
  idcard::Session session(reader, program_folder);
  if (!session.ready()) return kIdCardOpenFailed;
  int result = 0;
  for (int port = kIdCardFirstPort; port <= kIdCardLastPort; ++port) {
    result = session.init_comm(port);
    if (result == 1) break;
  }
  if (result == 0) return kIdCardLibraryFailed;
  if (result == 2) return kIdCardOpenFailed;
  if (session.authenticate() != 1) return kIdCardAuthenticationFailed;
  // A file left from an earlier read must never pass for this card.
  if (!remove_card_file(card_file)) return kIdCardReadFailed;
  if (session.read_content(4) != 1) return kIdCardReadFailed;
  return "";
}

}  // namespace

IdCardRead read_id_card(idcard::Reader& reader, const std::string& program_folder) {
  const std::string card_file = program_folder + "/wz.txt";
  IdCardRead read;
  read.hint = run_reader(reader, program_folder, card_file);
  if (read.hint.empty()) {
    IdCard card;
    switch (read_card_file(card_file, &card)) {
      case CardFileStatus::Read:
        read.card = std::move(card);
        break;
      case CardFileStatus::Missing:
        read.hint = kIdCardReadFailed;
        break;
      case CardFileStatus::Invalid:
        read.hint = kIdCardInvalid;
        break;
    }
  }
  // The holder's personal data must not linger in the program folder (nor
  // go into a backup of it), whatever the read gave.
  remove_card_file(card_file);
  return read;
}

}  // namespace tickets
