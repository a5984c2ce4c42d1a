#include "older_build/variants.h"

namespace older_build {

shell::Variants variants() {
  shell::Variants v;
  v.build_name = "station_older";
  // Its files lack 品种表.场地扣量 and 收购数据表.粮食价款.
  v.set(shell::SchemaFact{false});
  return v;
}

}  // namespace older_build
