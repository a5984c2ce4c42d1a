// The seller's identity card, read on the station's card reader: the file
// the reader writes (wz.txt) and the whole read that the purchase ticket
// window runs on Space in its name box.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace idcard {
class Reader;
}

namespace tickets {

// What the ticket takes from a card (lines 1, 5 and 6 of wz.txt).
struct IdCard {
  std::string name;
  std::string address;
  std::string number;  // 身份证号
};

// The hints the read leaves in the window's hint line.
inline constexpr const char* kIdCardLibraryFailed = "身份证动态库加载失败！";
inline constexpr const char* kIdCardOpenFailed = "打开身份证阅读器失败";
inline constexpr const char* kIdCardAuthenticationFailed = "身份证认证失败,请重新放置。";
inline constexpr const char* kIdCardReadFailed = "读身份证失败";
inline constexpr const char* kIdCardInvalid = "身份证信息无效,请重新放置。";

// The card's own sizes and what a card file may hold.
inline constexpr std::size_t kIdCardNameBytes = 30;     // GBK bytes
inline constexpr std::size_t kIdCardAddressBytes = 70;  // GBK bytes
inline constexpr std::size_t kIdCardFileLimit = 64 * 1024;

// The card in the bytes of a wz.txt: GB18030 text, a line ends at LF (a CR
// before it is dropped; the last line may lack it); line 1 the name, line 5
// the address, line 6 the number, each trimmed of blanks (ASCII and
// full-width) since readers pad them. nullopt for bytes that cannot be a
// card's: more than kIdCardFileLimit, not GB18030, fewer than 6 lines, an
// empty name, a name over 30 GBK bytes or an address over 70, or a number
// that is not 17 digits and a last digit or X (or x).
std::optional<IdCard> parse_card_file(std::string_view bytes);

// A wz.txt read from disk.
enum class CardFileStatus {
  Read,     // the card is in *card
  Missing,  // no such file (or not a plain file)
  Invalid,  // parse_card_file refused it
};
CardFileStatus read_card_file(const std::string& path, IdCard* card);

// The config.ini setting naming the reader's library (section 身份证阅读器,
// key 动态库); "" when missing: the library's default places.
std::string id_card_library_setting(const std::string& program_folder);

// What a read gives the window.
struct IdCardRead {
  // For the hint line 标签_其它; "" after a good read (the hint line is then
  // left as it is).
  std::string hint;
  // The card, after a good read only; the window writes it into its name,
  // address and number boxes, whether enabled or not. After a failure no box
  // changes.
  std::optional<IdCard> card;
};

// The ports the reader is looked for on, in this order.
inline constexpr int kIdCardFirstPort = 1001;
inline constexpr int kIdCardLastPort = 1004;

// Reads the card on the reader, with the library loaded on first use from
// the program folder's setting (id_card_library_setting; a failed load is
// tried again at the next read):
// 1. CVR_InitComm on the ports 1001 to 1004 until one gives 1; the last
//    result counts: 0 (also for a library that cannot be loaded or lacks a
//    function) gives kIdCardLibraryFailed, 2 kIdCardOpenFailed, any other
//    value counts as open. A program folder that cannot be made current
//    also gives kIdCardOpenFailed, without a call.
// 2. CVR_Authenticate; not 1: kIdCardAuthenticationFailed.
// 3. wz.txt removed from the program folder (a file that cannot be removed
//    gives kIdCardReadFailed: a stale card is never read), then
//    CVR_Read_Content(4); not 1: kIdCardReadFailed.
// 4. wz.txt read: missing kIdCardReadFailed, not a card's kIdCardInvalid.
// The calls run with the program folder current (where the library writes
// wz.txt) and CVR_CloseComm after them; wz.txt, which holds the holder's
// personal data, is removed at the end of every read, whatever happened.
// The calls block, as the window's one thread does.
IdCardRead read_id_card(idcard::Reader& reader, const std::string& program_folder);

}  // namespace tickets
