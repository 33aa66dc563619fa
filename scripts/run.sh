#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program. Without arguments it
# compares the two example files in examples/ with the batch mode.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh >/dev/null
if [ $# -eq 0 ]; then
  set -- /f examples/left.txt examples/right.txt /ld
fi
exec ./"${BUILD_DIR:-build}"/app/tarvik "$@"
