// Stored passwords: a salted yescrypt hash from libxcrypt, as /etc/shadow
// keeps them. Older data files hold plain passwords; those still match by
// exact comparison so that their operators can log in.
#include "platform/text/text.h"

#include <crypt.h>

#include <cstring>
#include <stdexcept>

namespace text {
namespace {

constexpr std::string_view kPrefix = "$y$";
// A real yescrypt string is about 60 characters or more; any stored value
// shorter than this is a plain password (those are at most 10 characters).
constexpr std::size_t kMinHashLength = 20;

bool crypt_alphabet(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '.' || c == '/' || c == '$';
}

// True when the bytes of a constant-length walk over both texts are equal;
// the time taken does not depend on where they first differ.
bool equal_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

bool is_hashed_password(std::string_view stored) {
  if (stored.size() < kMinHashLength || stored.substr(0, kPrefix.size()) != kPrefix) return false;
  int dollars = 0;
  for (char c : stored) {
    if (!crypt_alphabet(c)) return false;
    if (c == '$') ++dollars;
  }
  return dollars == 4;  // $y$params$salt$hash
}

std::string make_stored_password(std::string_view password) {
  // crypt() reads a C string: a NUL inside would silently cut the password.
  if (password.find('\0') != std::string_view::npos || password.size() > CRYPT_MAX_PASSPHRASE_SIZE)
    throw std::invalid_argument("password cannot be hashed");
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // Count 0: the library's default cost; salt from the library's own random source.
  if (!crypt_gensalt_rn(kPrefix.data(), 0, nullptr, 0, setting, sizeof setting))
    throw std::runtime_error("no salt for a stored password");
  crypt_data data;
  std::memset(&data, 0, sizeof data);
  const std::string phrase(password);
  const char* hashed = crypt_rn(phrase.c_str(), setting, &data, sizeof data);
  if (!hashed || !is_hashed_password(hashed))
    throw std::runtime_error("password hashing failed");
  std::string result(hashed);
  explicit_bzero(&data, sizeof data);
  return result;
}

bool stored_password_matches(std::string_view typed, std::string_view stored) {
  if (!is_hashed_password(stored)) return equal_constant_time(typed, stored);
  if (typed.find('\0') != std::string_view::npos || typed.size() > CRYPT_MAX_PASSPHRASE_SIZE)
    return false;
  crypt_data data;
  std::memset(&data, 0, sizeof data);
  const std::string phrase(typed);
  const std::string setting(stored);
  const char* hashed = crypt_rn(phrase.c_str(), setting.c_str(), &data, sizeof data);
  // A failed crypt gives NULL or a "*" string, which never equals a stored hash.
  bool ok = hashed && equal_constant_time(hashed, stored);
  explicit_bzero(&data, sizeof data);
  return ok;
}

}  // namespace text
