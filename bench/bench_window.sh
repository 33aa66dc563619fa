#!/usr/bin/env bash
# Benchmark of the main window's open of a large text pair against the batch
# mode's compare of the same pair, in one invocation: a 999,999-line file and
# a copy with 1% of its lines edited (tool_gentext). The window (bench_window
# --open-only, offscreen) opens the left file, then the right one, which loads
# both sides, compares them and builds the rows it shows; the batch mode
# ("tarvik /f LEFT RIGHT") is a separate process. Both run alternately;
# the fastest run and the largest peak resident memory of each count.
# Prints a markdown table of the ratios (window / batch mode).
#
#   bench/bench_window.sh [BUILD_DIR]      (default: build)
#
# Environment: REPEAT (runs of each; default 5), BENCH_TMP (where the files
# go; default a new folder under $TMPDIR or /tmp), BEFORE_DIR (the build
# directory of another version, e.g. an older commit: it is measured in the
# same runs, alternating, and gets a table of its own).
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
REPEAT=${REPEAT:-5}
TARVIK=$BUILD_DIR/app/tarvik
WINDOW=$BUILD_DIR/bench/bench_window
GENTEXT=$BUILD_DIR/bench/tool_gentext
for exe in "$TARVIK" "$WINDOW" "$GENTEXT"; do
  [[ -x $exe ]] || { echo "missing $exe: build first (cmake --build $BUILD_DIR)" >&2; exit 1; }
done
command -v /usr/bin/time >/dev/null || { echo "missing /usr/bin/time" >&2; exit 1; }

WORK=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/tarvik_bench_window.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
"$GENTEXT" --quiet "$WORK/a.txt"
"$GENTEXT" --quiet --edit-percent 1 "$WORK/b.txt"
# The program's defaults: a settings file that does not exist.
INI=$WORK/none.ini

# batch DIR: "SECONDS KIB" of one batch run of that build (wall time around
# the process).
batch() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$WORK/time.txt" env -u DISPLAY -u WAYLAND_DISPLAY \
    "$1/app/tarvik" /f "$WORK/a.txt" "$WORK/b.txt" "/IniFile=$INI" >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" -v m="$(tail -1 "$WORK/time.txt")" 'BEGIN { printf "%.4f %d\n", b - a, m }'
}
# window DIR: "LEFT_SECONDS PAIR_SECONDS KIB ROWS" of one window run of that build.
window() {
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f "%M" -o "$WORK/time.txt" \
    "$1/bench/bench_window" --open-only "$WORK/a.txt" "$WORK/b.txt" 2>/dev/null >"$WORK/window.out"
  awk -v m="$(tail -1 "$WORK/time.txt")" '/^OPEN/ { printf "%s %s %d %s\n", $2, $3, m, $4 }' \
    "$WORK/window.out"
}

DIRS=("$BUILD_DIR")
if [[ -n ${BEFORE_DIR:-} ]]; then
  for exe in "$BEFORE_DIR/app/tarvik" "$BEFORE_DIR/bench/bench_window"; do
    [[ -x $exe ]] || { echo "missing $exe" >&2; exit 1; }
  done
  DIRS+=("$BEFORE_DIR")
fi
for k in "${!DIRS[@]}"; do
  batch "${DIRS[k]}" >/dev/null
  window "${DIRS[k]}" >/dev/null
  : >"$WORK/b$k.runs"
  : >"$WORK/w$k.runs"
done
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
for ((i = 0; i < REPEAT; i++)); do
  for k in "${!DIRS[@]}"; do
    batch "${DIRS[k]}" >>"$WORK/b$k.runs"
    window "${DIRS[k]}" >>"$WORK/w$k.runs"
  done
done
# min FILE FIELD / max FILE FIELD over the runs.
min() { awk -v f="$2" 'NR == 1 || $f < m { m = $f } END { print m }' "$1"; }
max() { awk -v f="$2" '$f > m { m = $f } END { print m }' "$1"; }

echo "Main window open against the batch mode (fastest of $REPEAT runs each, largest peak," \
  "$(nproc) cores, $(date -u +%Y-%m-%d), load average $LOAD_BEFORE at the start," \
  "$(cut -d' ' -f1-3 /proc/loadavg) at the end):"
echo "  pair: 999,999 lines, 1% edited ($(stat -c %s "$WORK/a.txt") and $(stat -c %s "$WORK/b.txt") bytes);" \
  "$(awk '{ print $4 }' "$WORK/w0.runs" | head -1) rows in the window"
for k in "${!DIRS[@]}"; do
  echo
  echo "${DIRS[k]}:"
  echo
  echo "| Case | window | batch mode | ratio | target | met |"
  echo "|---|---:|---:|---:|---|---|"
  awk -v l="$(min "$WORK/w$k.runs" 1)" -v p="$(min "$WORK/w$k.runs" 2)" -v b="$(min "$WORK/b$k.runs" 1)" \
    -v wm="$(max "$WORK/w$k.runs" 3)" -v bm="$(max "$WORK/b$k.runs" 2)" 'BEGIN {
    r = p / b
    printf "| second file chosen to pair shown (s) | %.3f | %.3f | %.2fx | <= 1.5x | %s |\n", p, b, r, (r <= 1.5 ? "yes" : "no")
    printf "| first file opened alone (s) | %.3f | - | - | - | - |\n", l
    r = wm / bm
    printf "| peak resident memory (MiB) | %.1f | %.1f | %.2fx | <= 2x | %s |\n", wm / 1024, bm / 1024, r, (r <= 2 ? "yes" : "no")
  }'
done
