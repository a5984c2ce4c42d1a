// The seller reads of the ticket store and the seller lookup on them, on a
// real data file in a temporary folder.
#include "tickets/seller_lookup.h"
#include "tickets/ticket_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/setup.h"

namespace {

// Gives each test a new data file in its own temporary folder and an open connection to it, so ids
// and rows never carry over from another test.
class SellerLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const std::string path = dir_.path().toStdString() + "/sgdat.dat";
    db::NewDataFile fresh;
    fresh.unit_name = "粮库";
    fresh.operator_name = "张三";
    fresh.operator_password = "1";
    std::string error;
    ASSERT_TRUE(db::create_data_file(path, fresh, &error)) << error;
    // Opens with the password in the same struct the file was created from, so the two cannot
    // differ.
    ASSERT_TRUE(db_.open(path, fresh.data_password));
  }

  // Address, phone and card are made from the plate with different prefixes, so a reader that
  // mixes up two columns or two rows gives a wrong text. EXPECT is used because ASSERT cannot
  // stand in a function that returns a value.
  long long add(const std::string& name, const std::string& id_number, const std::string& plate) {
    EXPECT_TRUE(db_.execute("insert into 售粮人 (姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号) values (?, ?, ?, ?, ?, ?, ?)",
                            {name, id_number, "住址" + plate, "电话" + plate, "四轮", plate, "卡" + plate}));
    // Read straight after the insert, since a later insert on this connection would change it.
    return db_.last_insert_id();
  }

  static std::vector<std::string> texts(const std::vector<tickets::SellerItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.text);
    return out;
  }

  // Declared before the connection, so the connection is destroyed first and the folder is removed
  // after it.
  QTemporaryDir dir_;
  db::Connection db_;
};

TEST_F(SellerLookupTest, FindsEverySellerOfTheNameInIdOrder) {
  const long long a = add("王五", "230102199001011234", "黑A11111");
  // A longer name that begins with 王五: a search by prefix would return three sellers instead of
  // two.
  add("王五五", "230102199001010000", "黑A00000");
  add("李四", "230102199001012222", "黑A22222");
  const long long b = add("王五", "230102199202021234", "黑B22222");

  // The result is tested twice: first that the query ran, then how many sellers it holds.
  const auto found = tickets::store::sellers_by_name(db_, "王五");
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 2u);
  EXPECT_EQ((*found)[0].id, a);
  EXPECT_EQ((*found)[1].id, b);
  const tickets::store::Seller& second = (*found)[1];
  EXPECT_EQ(second.name, "王五");
  EXPECT_EQ(second.id_number, "230102199202021234");
  EXPECT_EQ(second.address, "住址黑B22222");
  EXPECT_EQ(second.phone, "电话黑B22222");
  EXPECT_EQ(second.vehicle_type, "四轮");
  EXPECT_EQ(second.plate, "黑B22222");
  EXPECT_EQ(second.card, "卡黑B22222");

  const auto items = tickets::seller_items(*found);
  EXPECT_EQ(texts(items), (std::vector<std::string>{"王五 黑A11111", "王五 黑B22222"}));
  EXPECT_EQ(items[0].id, a);
  EXPECT_EQ(items[1].id, b);
  // The same sellers with the identity number in place of the plate, which tells namesakes apart
  // in another way.
  EXPECT_EQ(texts(tickets::seller_items(*found, tickets::SellerItemDetail::IdNumber)),
            (std::vector<std::string>{"王五 230102199001011234", "王五 230102199202021234"}));
}

TEST_F(SellerLookupTest, NameMatchesWithoutAsciiCaseOnly) {
  const long long li = add("Li Si", "", "A1");
  // Two spaces instead of one: the letter case is ignored, but spaces are not folded, so this
  // seller must not match.
  add("Li  Si", "", "A2");
  const auto found = tickets::store::sellers_by_name(db_, "li si");
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ((*found)[0].id, li);
  EXPECT_EQ((*found)[0].name, "Li Si");
}

TEST_F(SellerLookupTest, NoneFoundAndTheEmptyNameFindsSellersWithoutName) {
  add("王五", "", "黑A11111");
  const auto none = tickets::store::sellers_by_name(db_, "赵六");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  // A name typed with a quote is a value, not SQL.
  const auto quoted = tickets::store::sellers_by_name(db_, "王五' or '1'='1");
  ASSERT_TRUE(quoted);
  EXPECT_TRUE(quoted->empty());
  // Added only now, after the searches that must find nobody.
  const long long nameless = add("", "", "黑C33333");
  const auto empty = tickets::store::sellers_by_name(db_, "");
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty->size(), 1u);
  EXPECT_EQ((*empty)[0].id, nameless);
  // The separating space stays even when the name is empty, so the text begins with it.
  EXPECT_EQ(tickets::seller_item_text((*empty)[0]), " 黑C33333");
}

// With the connection closed the list result has no value at all, unlike the empty list for an
// unknown name. seller_by_id also gives no value for an id that does not exist, so there the two
// cases look the same.
TEST_F(SellerLookupTest, FailedQueryIsNotAnEmptyResult) {
  add("王五", "", "黑A11111");
  db_.close();
  EXPECT_FALSE(tickets::store::sellers_by_name(db_, "王五"));
  EXPECT_FALSE(tickets::store::seller_by_id(db_, 1));
}

TEST_F(SellerLookupTest, FindsOneSellerById) {
  add("王五", "230102199001011234", "黑A11111");
  const long long b = add("李四", "230102199001012222", "黑A22222");
  const auto found = tickets::store::seller_by_id(db_, b);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, b);
  EXPECT_EQ(found->name, "李四");
  EXPECT_EQ(found->plate, "黑A22222");
  // An id far above the two in the table, so no row has it.
  EXPECT_FALSE(tickets::store::seller_by_id(db_, b + 100));
}

TEST_F(SellerLookupTest, CardKeepsTheSellerOnlyWhenItIsTheirs) {
  const long long a = add("王五", "23010219900101123X", "黑A11111");
  // A seller without a stored number: no card can be shown to be theirs, so the id is dropped.
  const long long nameless_card = add("李四", "", "黑A22222");
  struct Case {
    long long current;
    const char* card_number;
    long long kept;
  };
  // The id is kept only if the seller still exists and the stored number equals the card's. The
  // third case differs in the last character alone, 0 for X. 0 and -1 name no seller and give 0.
  const std::vector<Case> cases = {
      {a, "23010219900101123X", a},
      {a, "23010219900101123x", a},  // the check character without case
      {a, "230102199001011230", 0},
      {nameless_card, "230102199001012222", 0},
      {0, "23010219900101123X", 0},
      {-1, "23010219900101123X", 0},
      {a + 100, "23010219900101123X", 0},  // the seller is no longer there
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tickets::seller_id_after_card(db_, c.current, c.card_number), c.kept) << c.current << " " << c.card_number;
  }
}

}  // namespace
