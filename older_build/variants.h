// The older build's variation value: what station_older's entry puts in
// place of the newer build's defaults.
#pragma once

#include "shell/variants.h"

namespace older_build {

shell::Variants variants();

}  // namespace older_build
