// The variation points of the station's builds.
//
// `station` and `station_older` are one tree: where the older build behaves
// differently, a window or a computation reads a seam from the station's
// Variants instead of being copied. A seam is any copyable type whose
// default value is the newer build's behaviour (a flag, a fact, a function);
// each subsystem declares its own seams beside the code that reads them, and
// older_build/ sets the older values. The program entry chooses the value.
//
//   struct NumberProposal { std::function<std::string(db::Connection&)> propose; };
//   const auto& proposal = station.variants().get<NumberProposal>();
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "platform/db/schema.h"

namespace shell {

class Variants {
 public:
  // The value set for the seam, or its default (the newer build's).
  template <class Seam>
  const Seam& get() const {
    const auto found = seams_.find(std::type_index(typeid(Seam)));
    if (found != seams_.end()) return *static_cast<const Seam*>(found->second.get());
    static const Seam kDefault{};
    return kDefault;
  }

  template <class Seam>
  void set(Seam value) {
    seams_[std::type_index(typeid(Seam))] = std::make_shared<const Seam>(std::move(value));
  }

  // Which build this is, for messages and tests ("station", "station_older").
  std::string build_name = "station";

 private:
  std::map<std::type_index, std::shared_ptr<const void>> seams_;
};

// The fact of the data file's schema this build works with. The older build
// works without the newer-only columns (db::schema::newer_only_columns) and
// never probes the file for them.
struct SchemaFact {
  bool newer_columns = true;

  // Whether this build's files have the column: every column for the newer
  // build; for the older build all but those the schema lists as newer-only.
  bool has_column(std::string_view table, std::string_view column) const {
    if (newer_columns) return true;
    for (const db::schema::NewerColumn& c : db::schema::newer_only_columns())
      if (c.table == table && c.column == column) return false;
    return true;
  }
};

}  // namespace shell
