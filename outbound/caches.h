// The plan cache and the vehicle cache: every plan and every vehicle, held
// for the run, which the outbound weighing and modification windows search
// at each key the clerk types.
//
// A cache compares exactly (case counts), unlike the data file's SQL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "outbound/records.h"

namespace db {
class Connection;
}

namespace outbound {

// A list of records in query order with an index by one text field.
template <class Record, std::string Record::*Key>
class RecordCache {
 public:
  // Takes the new list in place of the old one and indexes it.
  void replace(std::vector<Record> records) {
    entries_ = std::move(records);
    first_.clear();
    first_.reserve(entries_.size());
    // emplace keeps the first entry of a key: the first row wins.
    for (std::size_t i = 0; i < entries_.size(); ++i) first_.emplace(entries_[i].*Key, i);
  }

  const std::vector<Record>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // The first entry whose key equals the text exactly; null when none.
  const Record* find(std::string_view key) const {
    const auto found = first_.find(std::string(key));
    return found == first_.end() ? nullptr : &entries_[found->second];
  }

  // The entries whose key contains the text (bytes), in cache order; an
  // empty text matches every entry.
  std::vector<const Record*> containing(std::string_view text) const {
    std::vector<const Record*> matches;
    for (const Record& r : entries_) {
      if (std::string_view(r.*Key).find(text) != std::string_view::npos) matches.push_back(&r);
    }
    return matches;
  }

 private:
  std::vector<Record> entries_;
  std::unordered_map<std::string, std::size_t> first_;
};

// Every plan, searched by 计划号.
using PlanCache = RecordCache<PlanRecord, &PlanRecord::plan_number>;
// Every vehicle with its unit's name, searched by 车号.
using VehicleCache = RecordCache<VehicleRecord, &VehicleRecord::plate>;

// Reload from the data file. False when the query fails: the old list stays.
bool reload(PlanCache& cache, db::Connection& db);
bool reload(VehicleCache& cache, db::Connection& db);

}  // namespace outbound
