#!/usr/bin/env bash
# Fresh machine to a running station: installs the packages, builds the
# programs, makes a demo station folder in the build tree on the first run,
# and starts the program there.
#
#   run-station.sh           station in build/station/
#   run-station.sh --older   station_older (the older build) in
#                            build/station_older/, on a data file of the
#                            older schema
#
# The demo station: unit 演示粮站, operator 管理员 with the password 1234.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build

program=station
setup_options=()
case "${1:-}" in
  "") ;;
  --older)
    program=station_older
    setup_options=(--older-schema)
    ;;
  *)
    echo "usage: run-station.sh [--older]" >&2
    exit 2
    ;;
esac
station_folder=$build/$program

demo_unit=演示粮站
demo_operator=管理员
demo_password=1234

"$here/scripts/install-deps.sh"
# The programs and their program folders (templates, settings, the setup
# tool beside each program); the tests and benchmarks are left to
# run-tests.sh.
"$here/scripts/build.sh" "$build" station station_older station_setup upgrade_tool

if [ ! -e "$station_folder/sgdat.dat" ]; then
  setup_tool=$station_folder/station_setup
  if [ ! -x "$setup_tool" ]; then
    setup_tool=$(find "$build" -name station_setup -type f -perm -u+x -print -quit)
  fi
  if [ -z "$setup_tool" ]; then
    echo "run-station: the setup tool station_setup was not built" >&2
    exit 1
  fi
  echo "Making the demo station in $station_folder: unit $demo_unit, operator $demo_operator, password $demo_password"
  printf '%s\n' "$demo_password" |
    "$setup_tool" --unit "$demo_unit" --operator "$demo_operator" "${setup_options[@]}" "$station_folder"
fi
# The rolling backups go here; the program never creates the folder.
mkdir -p "$station_folder/back"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-station: no display; on a machine without one, start it under Xvfb:" >&2
  echo "  xvfb-run -a $station_folder/$program" >&2
  exit 1
fi
exec "$station_folder/$program"
