#!/usr/bin/env bash
# Runs a test binary on the X server of $DISPLAY under a window manager
# (openbox), as a station's desktop has one: the manager, not the program,
# decides which window is active when one closes. Used under xvfb-run.
#
#   with_window_manager.sh <test binary> [arguments...]
set -euo pipefail
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null || true; wait "$manager" 2>/dev/null || true' EXIT
# The manager announces itself on the root window once it runs.
for _ in $(seq 50); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
  sleep 0.1
done
QT_QPA_PLATFORM=xcb "$@"
