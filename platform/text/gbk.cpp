// UTF-8 <-> GBK at the file boundaries, and GBK byte counts.
#include "platform/text/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace text {
namespace {

// One cached iconv descriptor per direction and thread: opening one costs far
// more than a short conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts in[0..*in_left) into out; returns iconv's result with errno.
  std::size_t run(const char** in, std::size_t* in_left, char** out, std::size_t* out_left) {
    return iconv(cd_, const_cast<char**>(in), in_left, out, out_left);
  }
  void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

Converter& to_gbk() {
  thread_local Converter c("GBK", "UTF-8");
  return c;
}

Converter& from_gbk() {
  thread_local Converter c("UTF-8", "GBK");
  return c;
}

Converter& from_gb18030() {
  thread_local Converter c("UTF-8", "GB18030");
  return c;
}

constexpr char32_t kEuro = 0x20AC;  // the one non-ASCII character GBK writes as one byte

// Length of the well-formed UTF-8 sequence at s[i] (1 to 4) and its code
// point, or 0 when the byte there does not start one (overlong forms,
// surrogates and values beyond U+10FFFF are not well-formed).
int utf8_sequence(std::string_view s, std::size_t i, char32_t* cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  int len;
  char32_t value;
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    value = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    value = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (int k = 1; k < len; ++k) {
    unsigned char b = byte(i + k);
    if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return 0;
    value = (value << 6) | (b & 0x3F);
  }
  *cp = value;
  return len;
}

}  // namespace

std::string utf8_to_gbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());  // GBK is never longer than its UTF-8
  Converter& conv = to_gbk();
  std::size_t i = 0;
  while (i < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    char32_t cp;
    int len = utf8_sequence(utf8, i, &cp);
    if (len == 0) {
      out += '?';
      ++i;
      continue;
    }
    // One character at a time: glibc silently drops some characters (the tag
    // characters U+E0000..E007F), which must count as unencodable here.
    const char* in = utf8.data() + i;
    std::size_t in_left = static_cast<std::size_t>(len);
    char buf[8];
    char* o = buf;
    std::size_t out_left = sizeof buf;
    conv.reset();
    std::size_t r = conv.run(&in, &in_left, &o, &out_left);
    std::size_t written = sizeof buf - out_left;
    if (r == static_cast<std::size_t>(-1) || in_left != 0 || written == 0) {
      out += "??";
    } else {
      out.append(buf, written);
    }
    i += len;
  }
  return out;
}

std::string gbk_to_utf8(std::string_view gbk) {
  // Every GBK byte gives at most three UTF-8 bytes (0x80 is the euro sign,
  // a bad byte is U+FFFD), so the buffer never runs short.
  std::string out(gbk.size() * 3, '\0');
  Converter& conv = from_gbk();
  conv.reset();
  const char* in = gbk.data();
  std::size_t in_left = gbk.size();
  char* o = out.data();
  std::size_t out_left = out.size();
  while (in_left > 0) {
    std::size_t r = conv.run(&in, &in_left, &o, &out_left);
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;  // cannot happen: see above
    static const char kReplacement[] = "\xEF\xBF\xBD";
    for (int k = 0; k < 3; ++k) *o++ = kReplacement[k];
    out_left -= 3;
    ++in;
    --in_left;
    conv.reset();
  }
  out.resize(out.size() - out_left);
  return out;
}

std::optional<std::string> gb18030_to_utf8(std::string_view gb18030) {
  // A GB18030 unit of n bytes (1, 2 or 4) gives at most n + 1 UTF-8 bytes
  // (2 -> 3 for a BMP character, 4 -> 4 at most).
  std::string out(gb18030.size() * 2 + 4, '\0');
  Converter& conv = from_gb18030();
  conv.reset();
  const char* in = gb18030.data();
  std::size_t in_left = gb18030.size();
  char* o = out.data();
  std::size_t out_left = out.size();
  if (conv.run(&in, &in_left, &o, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) {
    conv.reset();
    return std::nullopt;
  }
  out.resize(out.size() - out_left);
  return out;
}

namespace {

// GBK bytes of the unit at utf8[i] and its length in UTF-8 bytes: ASCII and
// the euro sign 1, an invalid byte 1 (it becomes "?"), every other character
// 2 (also one GBK cannot encode: it becomes "??").
std::size_t gbk_unit(std::string_view utf8, std::size_t i, int* len) {
  if (static_cast<unsigned char>(utf8[i]) < 0x80) {
    *len = 1;
    return 1;
  }
  char32_t cp;
  *len = utf8_sequence(utf8, i, &cp);
  if (*len == 0) {
    *len = 1;
    return 1;
  }
  return cp == kEuro ? 1 : 2;
}

}  // namespace

std::size_t gbk_length(std::string_view utf8) {
  std::size_t n = 0;
  int len;
  for (std::size_t i = 0; i < utf8.size(); i += len) n += gbk_unit(utf8, i, &len);
  return n;
}

std::string gbk_prefix(std::string_view utf8, std::size_t max_bytes) {
  std::size_t n = 0, i = 0;
  int len;
  while (i < utf8.size()) {
    std::size_t unit = gbk_unit(utf8, i, &len);
    if (n + unit > max_bytes) break;
    n += unit;
    i += len;
  }
  return std::string(utf8.substr(0, i));
}

std::string_view last_characters(std::string_view utf8, std::size_t count) {
  std::size_t start = utf8.size();
  for (std::size_t taken = 0; taken < count && start > 0; ++taken) {
    --start;
    // Step over continuation bytes to the character's first byte.
    while (start > 0 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
  }
  return utf8.substr(start);
}

}  // namespace text
