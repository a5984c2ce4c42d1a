/*
 * Checks how passwords are turned into salted hashes, recognised in that form and compared with
 * typed text. The fixture hashes three passwords before its first test, and its tests share those
 * strings read-only; altered hashes are made on copies. Tables pair inputs with the expected
 * answer, so a new case is one more row. The form check and the refusal of NUL need no prepared
 * hash and stand outside the fixture.
 */
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Hashing is deliberately slow: hash each password once for the whole suite.
class StoredPassword : public ::testing::Test {
 protected:
  // googletest runs this once before the fixture's first test; the pointers are null until then,
  // so nothing at namespace scope may read them.
  static void SetUpTestSuite() {
    secret_ = new std::string(text::make_stored_password("secret"));
    empty_ = new std::string(text::make_stored_password(""));
    chinese_ = new std::string(text::make_stored_password("粮食123"));
  }
  static void TearDownTestSuite() {
    delete secret_;
    delete empty_;
    delete chinese_;
  }
  static std::string* secret_;
  static std::string* empty_;
  static std::string* chinese_;
};
std::string* StoredPassword::secret_ = nullptr;
std::string* StoredPassword::empty_ = nullptr;
std::string* StoredPassword::chinese_ = nullptr;

TEST_F(StoredPassword, IsASaltedYescryptHash) {
  for (const std::string* h : {secret_, empty_, chinese_}) {
    EXPECT_EQ(h->rfind("$y$", 0), 0u) << *h;
    EXPECT_TRUE(text::is_hashed_password(*h)) << *h;
    EXPECT_GT(h->size(), 40u);
    EXPECT_EQ(h->find("secret"), std::string::npos);
  }
  // A fresh salt every time: the same password never gives the same text.
  const std::string again = text::make_stored_password("secret");
  EXPECT_NE(again, *secret_);
  EXPECT_TRUE(text::stored_password_matches("secret", again));
}

// The hash with one character in the middle of its digest changed.
std::string damaged(std::string hash) {
  // Needs at least ten characters. In a hash of 73 the index is 63, well inside the last part.
  char& c = hash[hash.size() - 10];
  // Swapping to "B" when "A" is already there guarantees a change, and both are crypt characters,
  // so the result still has the hashed form and must fail on comparison.
  c = c == 'A' ? 'B' : 'A';
  return hash;
}

struct MatchCase {
  const char* name;
  std::string typed;
  std::string stored;
  bool matches;
};

TEST_F(StoredPassword, MatchesHashedAndOlderPlainForms) {
  // Built inside the test because the rows dereference the fixture's pointers. The NUL row passes
  // its length, 8, explicitly; without it the string would end at "secret" and match.
  const std::vector<MatchCase> cases = {
      {"hashed, right", "secret", *secret_, true},
      {"hashed, other case", "Secret", *secret_, false},
      {"hashed, trailing blank", "secret ", *secret_, false},
      {"hashed, prefix", "secre", *secret_, false},
      {"hashed, empty typed", "", *secret_, false},
      {"hashed, nul cuts nothing", std::string("secret\0x", 8), *secret_, false},
      {"hashed empty, empty typed", "", *empty_, true},
      {"hashed empty, typed", "a", *empty_, false},
      {"hashed chinese", "粮食123", *chinese_, true},
      {"hashed chinese, wrong", "粮食12", *chinese_, false},
      {"plain, right", "1234", "1234", true},
      {"plain, longer", "12345", "1234", false},
      {"plain, other case", "abc", "ABC", false},
      {"plain, empty typed", "", "1234", false},
      {"plain empty, empty typed", "", "", true},
      {"plain empty, typed", "x", "", false},
      {"plain chinese", "粮食", "粮食", true},
      {"plain ten characters like a hash", "$y$1234567", "$y$1234567", true},
      {"plain ten characters, wrong", "$y$1234568", "$y$1234567", false},
      {"typed hash text against the hash", *secret_, *secret_, false},
      {"damaged hash", "secret", damaged(*secret_), false},
      {"cut hash", "secret", secret_->substr(0, secret_->size() - 4), false},
  };
  // EXPECT keeps the loop going after a failure, and the printed name tells which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(text::stored_password_matches(c.typed, c.stored), c.matches) << c.name;
}

struct FormCase {
  std::string stored;
  bool hashed;
};

TEST(IsHashedPassword, OnlyTheFullForm) {
  // The accepted row has four "$"; the row with one more inside its hash has five and is refused.
  const std::vector<FormCase> cases = {
      {"", false},
      {"$y$", false},
      {"$y$1234567", false},       // ten characters: a possible plain password
      {"$y$j9T$abc$def", false},   // too short for a hash
      {"$y$j9T$salt$hashhashhashhashhashhash", true},
      {"$6$salt$hashhashhashhashhashhashhash", false},
      {"$y$j9T$salt$hash hashhashhashhashhash", false},
      {"$y$j9T$salt$hash$hashhashhashhashhash", false},
      {"$y$粮食粮食粮食粮食粮食", false},
      {"1234", false},
  };
  for (const auto& c : cases) EXPECT_EQ(text::is_hashed_password(c.stored), c.hashed) << c.stored;
}

TEST(MakeStoredPassword, RefusesWhatWouldBeCut) {
  // The length 4 keeps the NUL and the "c" in the string; the bare literal would give just "ab".
  EXPECT_THROW(text::make_stored_password(std::string("ab\0c", 4)), std::invalid_argument);
}

}  // namespace
