#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program with the given
# arguments. Without arguments it opens the window on a desktop; where there
# is no display it compares the two example files with the batch mode instead.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh >/dev/null
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  set -- /f examples/left.txt examples/right.txt /ld
fi
exec ./"${BUILD_DIR:-build}"/app/tarvik "$@"
