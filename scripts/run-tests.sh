#!/usr/bin/env bash
# Fresh machine to passing tests: installs the packages, builds, runs ctest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" "$build"
cd "$build"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} ctest --output-on-failure -j"$(nproc)"
