#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (CTest). Then the
# tests of threads (label "threads") run again under ThreadSanitizer in a
# second build folder, where only their executables are built, and every test
# runs once more under AddressSanitizer and UndefinedBehaviorSanitizer in a
# third (leaks are not checked: Qt keeps some memory until exit on purpose).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
(cd "${BUILD_DIR:-build}" && ctest -j "$(nproc)" --output-on-failure --timeout 600)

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
  (cd "$TSAN_DIR" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest -j "$(nproc)" -L threads --output-on-failure --timeout 600)
fi

ASAN_DIR=${ASAN_BUILD_DIR:-build-asan}
if [ ! -f "$ASAN_DIR/build.ninja" ]; then
  cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_ASAN=ON \
    -DTARVIK_BENCH=OFF
fi
cmake --build "$ASAN_DIR" -j "$(nproc)"
(cd "$ASAN_DIR" && ASAN_OPTIONS="detect_leaks=0" UBSAN_OPTIONS="print_stacktrace=1" \
  ctest -j "$(nproc)" --output-on-failure --timeout 600)

# The file parsers' fuzz targets, a short bounded run each (clang, libFuzzer).
./scripts/fuzz.sh
