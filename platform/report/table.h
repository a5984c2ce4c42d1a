// The rows of a report run, held column by column in compact cells: each
// column keeps the one type its cells have (numbers as whole numbers or
// cents when they are, dates as a day and a time of day, booleans as bits)
// and every text of the table lies in one arena, a text repeated in a
// column stored once. A column whose cells are of several types keeps them
// as values. A table of a million ticket rows takes a few hundred bytes a
// row instead of a value object per cell.
//
// Rows are only appended (a data source fills the table once); readers get
// a cell as a Value, or a number without making one.
#pragma once

#include "platform/report/value.h"

#include <QDate>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace report {

namespace detail {

// A vector in blocks: growing never moves what it holds, so a table filled
// from a long query never holds a column twice while it grows.
template <typename T>
class Blocks {
 public:
  static constexpr std::size_t kShift = 14;
  static constexpr std::size_t kBlock = std::size_t{1} << kShift;

  Blocks() = default;
  Blocks(const Blocks& o) : blocks_(o.blocks_), size_(o.size_) { fix_end(); }
  Blocks& operator=(const Blocks& o) {
    blocks_ = o.blocks_;
    size_ = o.size_;
    fix_end();
    return *this;
  }
  Blocks(Blocks&& o) noexcept : blocks_(std::move(o.blocks_)), size_(o.size_) {
    fix_end();
    o.blocks_.clear();
    o.size_ = 0;
    o.fix_end();
  }
  Blocks& operator=(Blocks&& o) noexcept {
    blocks_ = std::move(o.blocks_);
    size_ = o.size_;
    fix_end();
    o.blocks_.clear();
    o.size_ = 0;
    o.fix_end();
    return *this;
  }

  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return blocks_[i >> kShift][i & (kBlock - 1)]; }
  const T& operator[](std::size_t i) const { return blocks_[i >> kShift][i & (kBlock - 1)]; }
  void push_back(const T& v) {
    if (room_ == 0) grow();
    blocks_.back().push_back(v);
    --room_;
    ++size_;
  }
  std::size_t bytes() const {
    std::size_t n = 0;
    for (const auto& b : blocks_) n += b.capacity() * sizeof(T);
    return n;
  }

 private:
  // The first block grows with the table (most tables are small); the
  // others are taken whole.
  void grow() {
    if (blocks_.empty() || blocks_.back().size() == kBlock) {
      blocks_.emplace_back();
      blocks_.back().reserve(blocks_.size() > 1 ? kBlock : 16);
    } else {
      blocks_.back().reserve(std::min(kBlock, blocks_.back().capacity() * 2));
    }
    fix_end();
  }
  void fix_end() { room_ = blocks_.empty() ? 0 : blocks_.back().capacity() - blocks_.back().size(); }

  std::vector<std::vector<T>> blocks_;
  std::size_t size_ = 0;
  std::size_t room_ = 0;  // pushes that fit the last block as it stands
};

}  // namespace detail

class Table {
 public:
  Table();
  explicit Table(std::vector<std::string> columns);
  // A table of these rows (a row short of the columns gets NULLs, values
  // past them are dropped).
  Table(std::vector<std::string> columns, const std::vector<std::vector<Value>>& rows);
  ~Table();
  Table(const Table& other);
  Table& operator=(const Table& other);
  Table(Table&& other) noexcept;
  Table& operator=(Table&& other) noexcept;

  const std::vector<std::string>& columns() const { return names_; }
  int column_count() const { return static_cast<int>(names_.size()); }
  int row_count() const { return rows_; }
  bool empty() const { return rows_ == 0; }
  // The index of a column by name (without case; the first of that name
  // wins), -1 when there is none.
  int column_index(std::string_view name) const;

  // A cell; NULL outside the table.
  Value value(int row, int column) const;
  bool is_null(int row, int column) const;
  // value(row, column).as_number(), without making the value.
  double number(int row, int column) const;
  // Whether two cells of a column hold the same value (same type, same
  // text), as group keys compare.
  bool same_value(int row_a, int row_b, int column) const;

  // Appending: a whole row, or cell by cell between begin_row and end_row
  // (cells of a row not given are NULL; cells past the columns are dropped).
  void add_row(const std::vector<Value>& values);
  void begin_row();
  void add_null();
  void add_text(std::string_view text);
  void add_integer(long long v);
  void add_number(double v);
  void add_boolean(bool v);
  void add_datetime(const QDateTime& v);  // an invalid one is NULL
  // A local date and time without making a QDateTime (day and time checked
  // by the caller).
  void add_datetime(const QDate& day, int msecs_of_day);
  void add_value(const Value& v);
  void end_row();

  // The bytes the cells take (for measurements).
  std::size_t memory_bytes() const;

 private:
  struct Column;
  struct Arena;
  // The column the next cell goes to, -1 past the last.
  int next_cell() {
    if (cell_ < 0) begin_row();
    return cell_ < static_cast<int>(names_.size()) ? cell_++ : -1;
  }
  void make_values(int column);

  std::vector<std::string> names_;
  std::vector<std::unique_ptr<Column>> data_;
  std::unique_ptr<Arena> arena_;
  int rows_ = 0;
  int cell_ = -1;  // the next column of the row being added, -1 outside a row
};

}  // namespace report
