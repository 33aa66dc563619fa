#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (CTest). Then the
# tests of threads (label "threads") run again under ThreadSanitizer in a
# second build folder, where only their executables are built, and every test
# runs once more under AddressSanitizer and UndefinedBehaviorSanitizer in a
# third (leaks are not checked: Qt keeps some memory until exit on purpose).
# A test program reports a skip by its exit code alone; every skipped test is
# listed after its stage, and one not on scripts/allowed-skips.txt for that
# stage fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

# run_ctest STAGE DIR [CTEST ARGUMENTS...]: runs the tests in DIR, then lists
# the skipped ones and fails on a skip that is not allowed in STAGE.
run_ctest() {
  local stage=$1 dir=$2
  shift 2
  local junit
  junit="$(cd "$dir" && pwd)/Testing/results-$stage.xml"
  rm -f "$junit"
  (cd "$dir" && ctest -j "$(nproc)" --output-on-failure --timeout 600 --output-junit "$junit" "$@")
  local skipped
  skipped=$(sed -n 's/^[[:space:]]*<testcase name="\([^"]*\)".* status="notrun".*/\1/p' "$junit")
  [ -n "$skipped" ] || return 0
  local name reason bad=0
  echo "Skipped tests ($stage):"
  while IFS= read -r name; do
    reason=$(awk -v n="$name" -v s="$stage" \
      '$1 == n && ($2 == "any" || $2 == s) { $1 = ""; $2 = ""; sub(/^ +/, ""); print; exit }' \
      scripts/allowed-skips.txt)
    if [ -n "$reason" ]; then
      echo "  $name: $reason"
    else
      echo "  $name: NOT ALLOWED (not on scripts/allowed-skips.txt for $stage)"
      bad=1
    fi
  done <<<"$skipped"
  return $bad
}

./scripts/build.sh
run_ctest plain "${BUILD_DIR:-build}"

TSAN_DIR=${TSAN_BUILD_DIR:-build-tsan}
targets=()
for src in tests/*/test_Threads*.cpp; do
  [ -e "$src" ] || continue
  dir=$(basename "$(dirname "$src")")
  targets+=("${dir}_$(basename "$src" .cpp)")
done
if [ ${#targets[@]} -gt 0 ]; then
  if [ ! -f "$TSAN_DIR/build.ninja" ]; then
    cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_TSAN=ON \
      -DTARVIK_BENCH=OFF
  fi
  cmake --build "$TSAN_DIR" -j "$(nproc)" --target "${targets[@]}"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest tsan "$TSAN_DIR" -L threads
fi

ASAN_DIR=${ASAN_BUILD_DIR:-build-asan}
if [ ! -f "$ASAN_DIR/build.ninja" ]; then
  cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_ASAN=ON \
    -DTARVIK_BENCH=OFF
fi
cmake --build "$ASAN_DIR" -j "$(nproc)"
ASAN_OPTIONS="detect_leaks=0" UBSAN_OPTIONS="print_stacktrace=1" run_ctest asan "$ASAN_DIR"

# The file parsers' fuzz targets, a short bounded run each (clang, libFuzzer).
./scripts/fuzz.sh
