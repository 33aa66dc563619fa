#!/usr/bin/env bash
# Builds the fuzz targets of the file parsers (tests/fuzz/fuzz_*.cpp) with clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, and runs each
# for a bounded number of inputs and time, starting from its seeds in
# tests/fuzz/corpus/<name> (only read). A crash, a sanitizer report, a time-out or an
# input that takes more than 2 GB fails the run; the input that did it is
# kept in <build>/artifacts.
#
# Environment: FUZZ_BUILD_DIR (default build-fuzz), FUZZ_RUNS (inputs per
# target, default 200000), FUZZ_SECONDS (time per target, default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
RUNS=${FUZZ_RUNS:-200000}
SECONDS_EACH=${FUZZ_SECONDS:-30}
if [ ! -f "$FUZZ_DIR/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVIK_FUZZ=ON -DTARVIK_BENCH=OFF
fi
targets=()
for src in tests/fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$src" .cpp)")
done
cmake --build "$FUZZ_DIR" -j "$(nproc)" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$FUZZ_DIR/artifacts"
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  corpus=("$work/$t")
  [ -d "tests/fuzz/corpus/${t#fuzz_}" ] && corpus+=("tests/fuzz/corpus/${t#fuzz_}")
  echo "fuzzing $t (at most $RUNS inputs or $SECONDS_EACH s)"
  if ! QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    "$FUZZ_DIR/tests/fuzz/$t" -runs="$RUNS" -max_total_time="$SECONDS_EACH" -seed=1 \
    -max_len=65536 -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$FUZZ_DIR/artifacts/$t-" \
    "${corpus[@]}" > "$work/$t.log" 2>&1; then
    tail -60 "$work/$t.log" >&2
    echo "fuzz target $t failed" >&2
    exit 1
  fi
  grep -E "^#[0-9]+[[:space:]]+DONE" "$work/$t.log" || true
done
