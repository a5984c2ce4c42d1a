#!/usr/bin/env bash
# Fresh machine to a running station: installs the packages and builds.
# Starting the program comes with the station shell.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" "$build"
