#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program's window.
# Arguments are passed on ("tweak", "/IniFile=...").
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh >/dev/null
exec ./"${BUILD_DIR:-build}"/app/tarvik "$@"
