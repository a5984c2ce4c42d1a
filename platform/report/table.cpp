/*
 * Stores a report's rows column by column, each column in the smallest form its cells allow, and
 * gives cells back as Value objects, numbers or comparisons. Cells are appended left to right
 * between begin_row and end_row, and the first cell that is not NULL picks its column's form. A
 * later cell that does not fit widens the column or turns it into a plain list of values. Texts
 * live in one arena shared by the columns, which hold only handles into it, so columns and arena
 * must be copied or moved together. A row being filled is not counted in rows_ until it ends, so
 * the readers treat it as out of range.
 */
#include "platform/report/table.h"

#include "platform/text/text.h"

#include <QTime>

#include <cmath>
#include <cstring>
#include <limits>

namespace report {

namespace {

// Also the divisor that splits a packed date: day 2460000 at 01:00 is stored as 212544003600000,
// and dividing gives back 2460000 with 3600000 ms left over.
constexpr long long kMsPerDay = 86400000LL;
// Days past this (year 270,000) are kept as values.
constexpr long long kMaxDay = 100000000LL;

// Copies the bits rather than converting the number, so NaN, infinities and -0 come back from
// bits_double as they went in.
std::uint64_t double_bits(double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

double bits_double(std::uint64_t u) {
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}

// The value in hundredths when it is exactly that many hundredths (the
// division gives back the very same double) and fits 32 bits. -0 is not: it
// would come back as 0.
bool as_cents(double d, std::int32_t* k) {
  // The limit keeps d * 100 at or below 2147483600, inside an int32, so none of the casts below
  // can overflow. Written as a negated <= because every comparison with NaN is false.
  if (!(std::fabs(d) <= 21474836.0)) return false;  // NaN too
  // Must come before the whole-number test, which -0 would pass as 0.
  if (d == 0.0 && std::signbit(d)) return false;
  const auto whole = static_cast<std::int32_t>(d);
  if (static_cast<double>(whole) == d) {
    // Whole numbers (the weights) come back without a division.
    *k = whole * 100;
    return true;
  }
  // Rounding is needed because the product can fall just short: 0.29 * 100 gives
  // 28.999999999999996, which rounds to 29, and 29 / 100.0 is 0.29 again. For 0.125 the product
  // 12.5 rounds to 12, 0.12 is not 0.125, and the value is refused.
  const double scaled = std::nearbyint(d * 100.0);
  const auto c = static_cast<std::int32_t>(scaled);
  if (static_cast<double>(c) / 100.0 != d) return false;
  *k = c;
  return true;
}

// Must stay the same division that as_cents checks, or cells would not read back as the double
// that was stored.
double from_cents(std::uint32_t u) { return static_cast<double>(static_cast<std::int32_t>(u)) / 100.0; }

// Picks a slot in a column's table of recent texts. The value is used only in memory, and add_text
// compares the bytes afterwards, so a collision costs space but never gives a wrong text.
std::uint64_t text_hash(std::string_view s) {
  // The length goes into the start value because the tail is padded with zeros; otherwise a text
  // and the same text with a zero byte at its end would hash alike.
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 29;
  }
  std::uint64_t tail = 0;
  if (i < s.size()) std::memcpy(&tail, s.data() + i, s.size() - i);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ULL;
  // Folds the high half down, since the caller keeps only the low bits.
  return h ^ (h >> 32);
}

}  // namespace

// Every text of the table: a length (7 bits a byte, low first) and its
// bytes, in chunks addressed by a 32-bit handle (chunk, offset). A chunk
// never moves what a handle names, only the bytes as a whole when it grows.
struct Table::Arena {
  // A handle is 10 bits of chunk and 22 bits of offset, so there are at most 1024 chunks and a
  // text must start within the first 4 MiB of its chunk. Chunk 3, offset 5 is 3 * 4194304 + 5 =
  // 12582917.
  static constexpr unsigned kOffsetBits = 22;
  static constexpr std::size_t kChunk = std::size_t{1} << kOffsetBits;
  static constexpr std::size_t kMaxChunks = std::size_t{1} << (32 - kOffsetBits);

  std::vector<std::vector<char>> chunks;
  std::size_t current = 0;  // the chunk short texts go to

  // False when the arena is full (4 GB).
  bool add(std::string_view s, std::uint32_t* handle) {
    if (s.size() > 0xFFFFFFFFu) return false;
    // Five bytes of 7 bits hold any 32-bit length.
    char head[5];
    std::size_t h = 0;
    auto n = static_cast<std::uint32_t>(s.size());
    do {
      head[h] = static_cast<char>(n & 0x7F);
      n >>= 7;
      // The high bit says another byte follows. Length 300 is written as 0xAC 0x02: the low seven
      // bits are 44, plus the flag, then 2; get reads 44 + 2 * 128 = 300.
      if (n) head[h] = static_cast<char>(head[h] | 0x80);
      ++h;
    } while (n);
    const std::size_t need = h + s.size();
    std::size_t chunk;
    // Only the start of a text has to be addressable, so a long text may run past 4 MiB. Leaving
    // current alone lets short texts go on filling the chunk they were using.
    if (need > kChunk / 4) {
      // A long text has a chunk of its own.
      if (chunks.size() >= kMaxChunks) return false;
      chunks.emplace_back();
      chunk = chunks.size() - 1;
      chunks[chunk].reserve(need);
    } else {
      if (chunks.empty() || chunks[current].size() + need > kChunk) {
        if (chunks.size() >= kMaxChunks) return false;
        chunks.emplace_back();
        current = chunks.size() - 1;
        // The first chunk grows as needed, so a small table does not take 4 MiB at once; later
        // ones reserve in full and are not reallocated while they fill.
        if (current > 0) chunks[current].reserve(kChunk);
      }
      chunk = current;
    }
    std::vector<char>& c = chunks[chunk];
    *handle = static_cast<std::uint32_t>(chunk << kOffsetBits | c.size());
    c.insert(c.end(), head, head + h);
    c.insert(c.end(), s.begin(), s.end());
    return true;
  }

  // The view points into the chunk and holds only until the next add, which may reallocate those
  // bytes; a caller that keeps the text must copy it. The handle must come from add on this arena
  // or on the one it was copied from.
  std::string_view get(std::uint32_t handle) const {
    const std::vector<char>& c = chunks[handle >> kOffsetBits];
    std::size_t at = handle & (kChunk - 1);
    std::size_t n = 0;
    unsigned shift = 0;
    for (;;) {
      const auto b = static_cast<unsigned char>(c[at++]);
      n |= static_cast<std::size_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
      shift += 7;
    }
    return {c.data() + at, n};
  }

  std::size_t bytes() const {
    std::size_t n = 0;
    for (const auto& c : chunks) n += c.capacity();
    return n;
  }
};

// One column's cells. Every cell has its slot in the payload (a NULL's slot
// is 0); NULLs are bits, kept from the first NULL on.
struct Table::Column {
  // A column moves one way only: from Empty to the form of its first cell that is not NULL, from
  // Integer32 to Integer64, from Cents to Number, and from any of them to Values. It never goes
  // back.
  enum class Enc : std::uint8_t { Empty, Boolean, Integer32, Integer64, Cents, Number, DateTime, Text, Values };
  // Must be a power of two, as add_text masks the hash with kRecent - 1.
  static constexpr std::size_t kRecent = 4096;

  Enc enc = Enc::Empty;
  std::vector<std::uint64_t> nulls;
  std::vector<std::uint64_t> bits;  // Boolean
  detail::Blocks<std::uint32_t> u32;  // Integer32, Cents (the int32), Text (an arena handle)
  detail::Blocks<std::uint64_t> u64;  // Integer64, Number (the double), DateTime (day * ms a day + ms)
  std::vector<Value> values;          // Values
  // Text: the handles of texts lately stored, by hash, and of the last
  // text, + 1 (0: none).
  std::vector<std::uint32_t> recent;
  std::uint32_t last = 0;

  // Rows past the end of the bits are not NULL, so a column without NULLs needs no bits at all.
  // Row 70 is bit 6 of word 1. Not meaningful for Values, where the Value itself tells.
  bool null_at(std::size_t r) const { return (r >> 6) < nulls.size() && (nulls[r >> 6] >> (r & 63) & 1); }
  void set_null(std::size_t r) {
    if ((r >> 6) >= nulls.size()) nulls.resize((r >> 6) + 1, 0);
    nulls[r >> 6] |= std::uint64_t{1} << (r & 63);
  }
  bool bit_at(std::size_t r) const { return (r >> 6) < bits.size() && (bits[r >> 6] >> (r & 63) & 1); }
  void set_bit(std::size_t r, bool v) {
    if ((r >> 6) >= bits.size()) bits.resize((r >> 6) + 1, 0);
    // False only makes room: new words are zero and each cell is written once, so there is no bit
    // to clear.
    if (v) bits[r >> 6] |= std::uint64_t{1} << (r & 63);
  }
  // A slot for a cell of no value of its own (a NULL).
  void push_empty() {
    // Empty has no payload and Boolean reads absent bits as false, so neither needs a slot. The
    // others do, or later cells would no longer sit at the index of their row.
    switch (enc) {
      case Enc::Empty:
      case Enc::Boolean:
        break;
      case Enc::Integer32:
      case Enc::Cents:
      case Enc::Text:
        u32.push_back(0);
        break;
      case Enc::Integer64:
      case Enc::Number:
      case Enc::DateTime:
        u64.push_back(0);
        break;
      case Enc::Values:
        values.emplace_back();
        break;
    }
  }
  // Called on an Empty column, whose earlier cells are all NULL with their bits already set; it
  // only adds the payload slots so that the next push lands at index rows.
  void start(Enc e, std::size_t rows) {
    enc = e;
    for (std::size_t r = 0; r < rows; ++r) push_empty();
  }
  std::size_t bytes() const {
    // Counts capacity, not size. For Values it counts the Value objects themselves, not what they
    // may hold elsewhere.
    return nulls.capacity() * 8 + bits.capacity() * 8 + u32.bytes() + u64.bytes() +
           values.capacity() * sizeof(Value) + recent.capacity() * 4;
  }
};

Table::Table() : arena_(std::make_unique<Arena>()) {}

Table::Table(std::vector<std::string> columns) : names_(std::move(columns)), arena_(std::make_unique<Arena>()) {
  data_.reserve(names_.size());
  for (std::size_t i = 0; i < names_.size(); ++i) data_.push_back(std::make_unique<Column>());
}

Table::Table(std::vector<std::string> columns, const std::vector<std::vector<Value>>& rows)
    : Table(std::move(columns)) {
  for (const auto& row : rows) add_row(row);
}

Table::~Table() = default;

// Handles are positions, not pointers, so the copied columns can use them unchanged with the
// copied arena. A row still open stays open in the copy.
Table::Table(const Table& other)
    : names_(other.names_), arena_(std::make_unique<Arena>(*other.arena_)), rows_(other.rows_), cell_(other.cell_) {
  data_.reserve(other.data_.size());
  for (const auto& c : other.data_) data_.push_back(std::make_unique<Column>(*c));
}

Table& Table::operator=(const Table& other) {
  // The copy is complete before anything here changes, so if making it throws, this table keeps
  // its contents.
  if (this != &other) *this = Table(other);
  return *this;
}

Table::Table(Table&& other) noexcept
    : names_(std::move(other.names_)),
      data_(std::move(other.data_)),
      arena_(std::move(other.arena_)),
      rows_(other.rows_),
      cell_(other.cell_) {
  // The source gets a new arena because the other methods use arena_ without a null check; it is
  // left as an empty table that can be used again.
  other.arena_ = std::make_unique<Arena>();
  other.names_.clear();
  other.data_.clear();
  other.rows_ = 0;
  other.cell_ = -1;
}

Table& Table::operator=(Table&& other) noexcept {
  if (this != &other) {
    names_ = std::move(other.names_);
    data_ = std::move(other.data_);
    // Swapped rather than moved so that neither table is left without an arena. The old texts go
    // to the source, where no column refers to them any more.
    std::swap(arena_, other.arena_);
    rows_ = other.rows_;
    cell_ = other.cell_;
    other.names_.clear();
    other.data_.clear();
    other.rows_ = 0;
    other.cell_ = -1;
  }
  return *this;
}

// Gives the first match when names repeat, and -1 when there is none.
int Table::column_index(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (same_name(names_[i], name)) return static_cast<int>(i);
  return -1;
}

Value Table::value(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= column_count()) return Value();
  const Column& c = *data_[static_cast<std::size_t>(column)];
  const auto r = static_cast<std::size_t>(row);
  // Tested before the NULL bits, because make_values drops them and each Value carries its own
  // NULL.
  if (c.enc == Column::Enc::Values) return c.values[r];
  if (c.enc == Column::Enc::Empty || c.null_at(r)) return Value();
  switch (c.enc) {
    case Column::Enc::Boolean:
      return Value::boolean(c.bit_at(r));
    case Column::Enc::Integer32:
      return Value::integer(static_cast<std::int32_t>(c.u32[r]));
    case Column::Enc::Integer64:
      return Value::integer(static_cast<long long>(c.u64[r]));
    case Column::Enc::Cents:
      return Value::number(from_cents(c.u32[r]));
    case Column::Enc::Number:
      return Value::number(bits_double(c.u64[r]));
    case Column::Enc::DateTime: {
      const auto packed = static_cast<long long>(c.u64[r]);
      return Value::local_datetime(QDate::fromJulianDay(packed / kMsPerDay),
                                   QTime::fromMSecsSinceStartOfDay(static_cast<int>(packed % kMsPerDay)));
    }
    case Column::Enc::Text: {
      const std::string_view s = arena_->get(c.u32[r]);
      return Value::text(std::string(s));
    }
    default:
      return Value();
  }
}

bool Table::is_null(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= column_count()) return true;
  const Column& c = *data_[static_cast<std::size_t>(column)];
  const auto r = static_cast<std::size_t>(row);
  if (c.enc == Column::Enc::Values) return c.values[r].is_null();
  return c.enc == Column::Enc::Empty || c.null_at(r);
}

// Reads without building a Value. NULL, a cell out of range, NaN, an infinity and a packed date
// all give 0, so use is_null where 0 and no value must be told apart.
double Table::number(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= column_count()) return 0.0;
  const Column& c = *data_[static_cast<std::size_t>(column)];
  const auto r = static_cast<std::size_t>(row);
  if (c.enc == Column::Enc::Values) return c.values[r].as_number();
  if (c.enc == Column::Enc::Empty || c.null_at(r)) return 0.0;
  switch (c.enc) {
    case Column::Enc::Boolean:
      return c.bit_at(r) ? 1.0 : 0.0;
    case Column::Enc::Integer32:
      return static_cast<double>(static_cast<std::int32_t>(c.u32[r]));
    case Column::Enc::Integer64:
      return static_cast<double>(static_cast<long long>(c.u64[r]));
    case Column::Enc::Cents:
      return from_cents(c.u32[r]);
    case Column::Enc::Number: {
      const double d = bits_double(c.u64[r]);
      return std::isfinite(d) ? d : 0.0;
    }
    case Column::Enc::Text:
      return text::text_to_number(arena_->get(c.u32[r]));
    default:
      return 0.0;
  }
}

// Asks whether two cells of a column would read the same, not whether their stored bits are equal.
// Two NULLs are the same; a NULL and a value are not.
bool Table::same_value(int a, int b, int column) const {
  if (a == b) return true;
  if (column < 0 || column >= column_count()) return true;
  const Column& c = *data_[static_cast<std::size_t>(column)];
  // A row out of range goes this way too, as value turns it into a NULL before any payload is
  // indexed.
  if (a < 0 || b < 0 || a >= rows_ || b >= rows_ || c.enc == Column::Enc::Values) {
    const Value x = value(a, column), y = value(b, column);
    return x.type() == y.type() && x.as_text() == y.as_text();
  }
  const auto ra = static_cast<std::size_t>(a), rb = static_cast<std::size_t>(b);
  const bool null_a = c.enc == Column::Enc::Empty || c.null_at(ra);
  const bool null_b = c.enc == Column::Enc::Empty || c.null_at(rb);
  if (null_a || null_b) return null_a == null_b;
  switch (c.enc) {
    case Column::Enc::Boolean:
      return c.bit_at(ra) == c.bit_at(rb);
    case Column::Enc::Integer32:
    case Column::Enc::Cents:
      // Hundredths apart always read apart.
      return c.u32[ra] == c.u32[rb];
    case Column::Enc::Integer64:
      return c.u64[ra] == c.u64[rb];
    case Column::Enc::Number: {
      if (c.u64[ra] == c.u64[rb]) return true;
      // Numbers that differ past the digits shown read the same.
      char x[text::kNumberTextCapacity], y[text::kNumberTextCapacity];
      const std::size_t nx = text::write_number_text(bits_double(c.u64[ra]), x);
      const std::size_t ny = text::write_number_text(bits_double(c.u64[rb]), y);
      return nx == ny && std::memcmp(x, y, nx) == 0;
    }
    case Column::Enc::DateTime: {
      // The date text shows the day and the second.
      const auto pa = static_cast<long long>(c.u64[ra]), pb = static_cast<long long>(c.u64[rb]);
      // Times of 3600000 and 3600999 ms on one day both give second 3600 and count as the same.
      return pa / kMsPerDay == pb / kMsPerDay && pa % kMsPerDay / 1000 == pb % kMsPerDay / 1000;
    }
    case Column::Enc::Text:
      // Equal handles settle it without reading the texts. Different handles prove nothing, since
      // a text that has left the recent table is stored again.
      return c.u32[ra] == c.u32[rb] || arena_->get(c.u32[ra]) == arena_->get(c.u32[rb]);
    default:
      return true;
  }
}

// ------------------------------------------------------------- appending ----

void Table::begin_row() {
  // A row left open is finished first, its remaining cells as NULL, so its cells are not lost.
  if (cell_ >= 0) end_row();
  cell_ = 0;
}

void Table::end_row() {
  // Without an open row this does nothing, so a second call adds no row.
  if (cell_ < 0) return;
  while (cell_ < column_count()) add_null();
  cell_ = -1;
  // Counted last: while the row is open, rows_ is the index of its cells, which set_null, set_bit
  // and start rely on.
  ++rows_;
}

void Table::add_row(const std::vector<Value>& values) {
  begin_row();
  for (const Value& v : values) {
    // Values beyond the last column are dropped; columns beyond the last value become NULL in
    // end_row.
    if (cell_ >= column_count()) break;
    add_value(v);
  }
  end_row();
}

// The cells so far as values: a column whose cells are of more than one
// type (or a text the arena has no room for) keeps values from then on.
void Table::make_values(int column) {
  // Covers the finished rows only, so the caller must push the current cell afterwards. The
  // column's texts are copied out, but their bytes stay in the arena, which never frees a single
  // text.
  Column& c = *data_[static_cast<std::size_t>(column)];
  if (c.enc == Column::Enc::Values) return;
  std::vector<Value> values;
  values.reserve(static_cast<std::size_t>(rows_) + 1);
  // Reads through value while the column still has its old form, so the replacement may only
  // happen after the loop.
  for (int r = 0; r < rows_; ++r) values.push_back(value(r, column));
  Column fresh;
  fresh.enc = Column::Enc::Values;
  fresh.values = std::move(values);
  c = std::move(fresh);
}

void Table::add_null() {
  const int k = next_cell();
  if (k < 0) return;
  Column& c = *data_[static_cast<std::size_t>(k)];
  // The bit is set even while the column is Empty, so that start need not mark the earlier rows.
  if (c.enc != Column::Enc::Values) c.set_null(static_cast<std::size_t>(rows_));
  c.push_empty();
}

void Table::add_text(std::string_view s) {
  const int k = next_cell();
  if (k < 0) return;
  Column& c = *data_[static_cast<std::size_t>(k)];
  if (c.enc == Column::Enc::Empty) {
    c.start(Column::Enc::Text, static_cast<std::size_t>(rows_));
    // Only text columns pay for this table, 16 KiB each.
    c.recent.assign(Column::kRecent, 0);
  }
  if (c.enc == Column::Enc::Text) {
    // A text the column stored lately is stored once: first the text of the
    // row before, then one of the texts last stored.
    if (c.last && arena_->get(c.last - 1) == s) {
      // A repeated text costs four bytes for its handle and nothing in the arena.
      c.u32.push_back(c.last - 1);
      return;
    }
    const std::size_t slot = text_hash(s) & (Column::kRecent - 1);
    const std::uint32_t seen = c.recent[slot];
    // The slot may hold another text with the same low hash bits, so the bytes decide. On a
    // mismatch the new text is stored and takes over the slot.
    if (seen && arena_->get(seen - 1) == s) {
      c.u32.push_back(seen - 1);
      c.last = seen;
      return;
    }
    std::uint32_t handle;
    // When the arena is full, control falls through to make_values, as it does for a column of
    // another type.
    if (arena_->add(s, &handle)) {
      c.u32.push_back(handle);
      c.recent[slot] = handle + 1;
      c.last = handle + 1;
      return;
    }
  }
  make_values(k);
  c.values.push_back(Value::text(std::string(s)));
}

void Table::add_integer(long long v) {
  const int k = next_cell();
  if (k < 0) return;
  Column& c = *data_[static_cast<std::size_t>(k)];
  const auto r = static_cast<std::size_t>(rows_);
  const bool small = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
  if (c.enc == Column::Enc::Empty) c.start(small ? Column::Enc::Integer32 : Column::Enc::Integer64, r);
  if (c.enc == Column::Enc::Integer32 && !small) {
    // A wider number: the column's numbers move to 64 bits.
    Column wide;
    wide.enc = Column::Enc::Integer64;
    // The NULL bits are by row and stay valid; the zero slots of NULL cells are carried over with
    // the numbers.
    wide.nulls = std::move(c.nulls);
    for (std::size_t i = 0; i < r; ++i)
      wide.u64.push_back(static_cast<std::uint64_t>(static_cast<long long>(static_cast<std::int32_t>(c.u32[i]))));
    c = std::move(wide);
  }
  if (c.enc == Column::Enc::Integer32) {
    c.u32.push_back(static_cast<std::uint32_t>(static_cast<std::int32_t>(v)));
    return;
  }
  if (c.enc == Column::Enc::Integer64) {
    c.u64.push_back(static_cast<std::uint64_t>(v));
    return;
  }
  // Reached when the column holds another type, Cents and Number included: integers and doubles
  // are not mixed, so that each cell keeps the type it was added with.
  make_values(k);
  c.values.push_back(Value::integer(v));
}

void Table::add_number(double v) {
  const int k = next_cell();
  if (k < 0) return;
  Column& c = *data_[static_cast<std::size_t>(k)];
  const auto r = static_cast<std::size_t>(rows_);
  std::int32_t hundredths = 0;
  const bool cents = as_cents(v, &hundredths);
  if (c.enc == Column::Enc::Empty) c.start(cents ? Column::Enc::Cents : Column::Enc::Number, r);
  if (c.enc == Column::Enc::Cents && !cents) {
    // A number of more decimals: the column keeps whole doubles.
    Column wide;
    wide.enc = Column::Enc::Number;
    wide.nulls = std::move(c.nulls);
    // Cells already stored come back as the exact doubles they were, since as_cents took only
    // those that survive the division.
    for (std::size_t i = 0; i < r; ++i) wide.u64.push_back(double_bits(from_cents(c.u32[i])));
    c = std::move(wide);
  }
  if (c.enc == Column::Enc::Cents) {
    c.u32.push_back(static_cast<std::uint32_t>(hundredths));
    return;
  }
  if (c.enc == Column::Enc::Number) {
    c.u64.push_back(double_bits(v));
    return;
  }
  make_values(k);
  c.values.push_back(Value::number(v));
}

void Table::add_boolean(bool v) {
  const int k = next_cell();
  if (k < 0) return;
  Column& c = *data_[static_cast<std::size_t>(k)];
  const auto r = static_cast<std::size_t>(rows_);
  if (c.enc == Column::Enc::Empty) c.start(Column::Enc::Boolean, r);
  if (c.enc == Column::Enc::Boolean) {
    c.set_bit(r, v);
    return;
  }
  make_values(k);
  c.values.push_back(Value::boolean(v));
}

// msecs_of_day must lie from 0 to below kMsPerDay, or it would spill into the day when unpacked.
void Table::add_datetime(const QDate& day, int msecs_of_day) {
  const int k = next_cell();
  if (k < 0) return;
  Column& c = *data_[static_cast<std::size_t>(k)];
  if (c.enc == Column::Enc::Empty) c.start(Column::Enc::DateTime, static_cast<std::size_t>(rows_));
  // Within this range the packed number stays below 8.64e15 and is never negative, so / and %
  // split it cleanly. An invalid QDate has a negative day number and is turned away here as well.
  if (c.enc == Column::Enc::DateTime && day.toJulianDay() >= 0 && day.toJulianDay() < kMaxDay) {
    c.u64.push_back(static_cast<std::uint64_t>(day.toJulianDay() * kMsPerDay + msecs_of_day));
    return;
  }
  make_values(k);
  c.values.push_back(Value::datetime(QDateTime(day, QTime::fromMSecsSinceStartOfDay(msecs_of_day))));
}

void Table::add_datetime(const QDateTime& v) {
  // Both this branch and the local one hand over before next_cell is called here, because each
  // cell must take its place in the row exactly once.
  if (!v.isValid()) {
    add_null();
    return;
  }
  // A local time is kept as its day and time of day (made again the same
  // way when read); any other kind of time as the value it is.
  if (v.timeSpec() == Qt::LocalTime) {
    add_datetime(v.date(), v.time().msecsSinceStartOfDay());
    return;
  }
  const int k = next_cell();
  if (k < 0) return;
  make_values(k);
  data_[static_cast<std::size_t>(k)]->values.push_back(Value::datetime(v));
}

// Sends each value to the method for its type, so add_row follows the same rules for choosing and
// widening a column as direct calls do.
void Table::add_value(const Value& v) {
  switch (v.type()) {
    case ValueType::Null:
      add_null();
      return;
    case ValueType::Text:
      add_text(v.text_view());
      return;
    case ValueType::Integer:
      add_integer(v.integer_value());
      return;
    case ValueType::Double:
      add_number(v.double_value());
      return;
    case ValueType::Boolean:
      add_boolean(v.as_bool());
      return;
    case ValueType::DateTime: {
      QDate day;
      QTime time;
      if (v.local_parts(&day, &time)) {
        add_datetime(day, time.msecsSinceStartOfDay());
      } else {
        // Lets the QDateTime overload decide between NULL, a packed local time and a kept value.
        add_datetime(v.as_datetime());
      }
      return;
    }
  }
}

std::size_t Table::memory_bytes() const {
  // The arena is counted once for the whole table, since the columns share it.
  std::size_t n = arena_->bytes();
  for (const auto& c : data_) n += c->bytes();
  return n;
}

}  // namespace report
