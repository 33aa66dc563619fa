#!/usr/bin/env bash
# Benchmark of the file batch mode ("tarvik /f a b") against GNU diff (and cmp
# where it applies), run on the same generated files in one invocation.
# Prints a markdown table of wall-time and peak-memory ratios (tarvik / reference).
#
#   bench/bench_batch.sh [BUILD_DIR]      (default: build)
#
# Environment: REPEAT (runs per measurement, the fastest counts; default 3),
# STARTUP_REPEAT (runs for the one-line case; default 20), BENCH_TMP (where
# the files go; default a new folder under $TMPDIR or /tmp).
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
TARVIK=$BUILD_DIR/app/tarvik
GENTEXT=$BUILD_DIR/bench/tool_gentext
REPEAT=${REPEAT:-3}
STARTUP_REPEAT=${STARTUP_REPEAT:-20}
for exe in "$TARVIK" "$GENTEXT"; do
  [[ -x $exe ]] || { echo "missing $exe: build first (cmake --build $BUILD_DIR)" >&2; exit 1; }
done
for tool in diff cmp /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

WORK=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/tarvik_bench_batch.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# A settings file that does not exist: the program's defaults, and nothing
# beside the executable is read.
INI=$WORK/none.ini

# measure RUNS EXPECTED_EXIT CMD...: sets T (fastest wall time, seconds) and
# M (largest peak resident set, KiB). The wall time is taken around the whole
# command, so both tools pay the same wrapper cost.
measure() {
  local runs=$1 expected=$2 i start end rc t m
  shift 2
  T=""
  M=0
  FAILED=0
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    set +e
    /usr/bin/time -f "%M" -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/stderr.txt"
    rc=$?
    set -e
    end=$EPOCHREALTIME
    if [[ $rc != "$expected" ]]; then
      echo "warning: '$*' exited with $rc, expected $expected:" >&2
      head -5 "$WORK/stderr.txt" >&2
      FAILED=1
    fi
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
    m=$(tail -1 "$WORK/time.txt")
    if [[ -z $T ]] || awk -v a="$t" -v b="$T" 'BEGIN { exit !(a < b) }'; then T=$t; fi
    if ((m > M)); then M=$m; fi
  done
}

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

ROWS=()
# row CASE REFERENCE TARGET TIME_LIMIT MEM_LIMIT: adds a table row from the
# last two measurements (TT/TM tarvik, RT/RM reference, BAD when a run gave
# an unexpected exit code). Limits may be "-".
row() {
  local name=$1 ref=$2 target=$3 tlim=$4 mlim=$5 tratio mratio met
  tratio=$(awk -v a="$TT" -v b="$RT" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  mratio=$(awk -v a="$TM" -v b="$RM" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  met="-"
  if [[ $tlim != "-" || $mlim != "-" ]]; then
    met=yes
    if [[ $tlim != "-" ]] && awk -v r="$tratio" -v l="$tlim" 'BEGIN { exit !(r > l) }'; then
      met=no
    fi
    if [[ $mlim != "-" ]] && awk -v r="$mratio" -v l="$mlim" 'BEGIN { exit !(r > l) }'; then
      met=no
    fi
  fi
  if ((BAD)); then met="run failed"; fi
  ROWS+=("| $name | $ref | $TT | $RT | ${tratio}x | $(mib "$TM") | $(mib "$RM") | ${mratio}x | $target | $met |")
}

# run_case CASE RUNS LEFT RIGHT TARVIK_EXIT REFS TARGET TIME_LIMIT MEM_LIMIT
run_case() {
  local name=$1 runs=$2 left=$3 right=$4 code=$5 refs=$6 target=$7 tlim=$8 mlim=$9
  echo "measuring: $name" >&2
  measure "$runs" "$code" "$TARVIK" /f "$left" "$right" "/IniFile=$INI"
  local tt=$T tm=$M bad=$FAILED
  if [[ $refs == *diff* ]]; then
    measure "$runs" "$code" diff "$left" "$right"
    TT=$tt TM=$tm RT=$T RM=$M BAD=$((bad | FAILED))
    row "$name" "diff" "$target" "$tlim" "$mlim"
  fi
  if [[ $refs == *cmp* ]]; then
    measure "$runs" "$code" cmp "$left" "$right"
    TT=$tt TM=$tm RT=$T RM=$M BAD=$((bad | FAILED))
    row "$name" "cmp" "-" "-" "-"
  fi
}

echo "generating files in $WORK" >&2
"$GENTEXT" --quiet --lines 999999 "$WORK/base.txt"
"$GENTEXT" --quiet --lines 999999 --edit-percent 1 "$WORK/edited.txt"
"$GENTEXT" --quiet --lines 999999 --unrelated "$WORK/unrelated.txt"
cp "$WORK/base.txt" "$WORK/copy.txt"
printf 'one line\n' >"$WORK/one_a.txt"
printf 'one line!\n' >"$WORK/one_b.txt"
size_mb=$(awk -v s="$(stat -c %s "$WORK/base.txt")" 'BEGIN { printf "%.1f", s / 1e6 }')

run_case "999,999 lines, 1% edited" "$REPEAT" "$WORK/base.txt" "$WORK/edited.txt" 1 diff \
  "time <= 1.0x, memory <= 2.5x" 1.0 2.5
run_case "999,999 lines, unrelated" "$REPEAT" "$WORK/base.txt" "$WORK/unrelated.txt" 1 diff \
  "time <= 2.0x" 2.0 -
run_case "identical, $size_mb MB" "$REPEAT" "$WORK/base.txt" "$WORK/copy.txt" 0 "diff cmp" \
  "time <= 2.0x" 2.0 -
run_case "one line each (start-up)" "$STARTUP_REPEAT" "$WORK/one_a.txt" "$WORK/one_b.txt" 1 \
  "diff cmp" "report" - -

echo
echo "Batch mode \`tarvik /f\` against the reference tools on the same files (fastest of" \
  "$REPEAT runs, $STARTUP_REPEAT for the start-up case; $(nproc) cores, $(date -u +%Y-%m-%d))."
echo
echo "| Case | Reference | tarvik (s) | reference (s) | time ratio | tarvik peak (MiB) | reference peak (MiB) | memory ratio | target | met |"
echo "|---|---|---:|---:|---:|---:|---:|---:|---|---|"
printf '%s\n' "${ROWS[@]}"
