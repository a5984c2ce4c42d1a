/*
 * Reads the full list through the store before touching the cache it refills.
 */
#include "outbound/caches.h"

#include "outbound/store.h"

namespace outbound {

bool reload(PlanCache& cache, db::Connection& db) {
  std::optional<std::vector<PlanRecord>> plans = store::plan_records(db);
  if (!plans) return false;
  // Pointers got earlier from find or containing dangle after this.
  cache.replace(std::move(*plans));
  return true;
}

bool reload(VehicleCache& cache, db::Connection& db) {
  std::optional<std::vector<VehicleRecord>> vehicles = store::vehicle_records(db);
  // An empty list passes and empties the cache.
  if (!vehicles) return false;
  cache.replace(std::move(*vehicles));
  return true;
}

}  // namespace outbound
