#!/usr/bin/env bash
# Configures and builds into build/ (or $1): the whole tree, or only the
# targets named after the folder (and what they need).
#
#   build.sh [folder [target ...]]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
targets=("${@:2}")
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
else
  cmake --build "$build" -j"$(nproc)"
fi
