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
# go; default a new folder under $TMPDIR or /tmp).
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

# batch: "SECONDS KIB" of one batch run (wall time around the process).
batch() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$WORK/time.txt" env -u DISPLAY -u WAYLAND_DISPLAY \
    "$TARVIK" /f "$WORK/a.txt" "$WORK/b.txt" "/IniFile=$INI" >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" -v m="$(tail -1 "$WORK/time.txt")" 'BEGIN { printf "%.4f %d\n", b - a, m }'
}
# window: "LEFT_SECONDS PAIR_SECONDS KIB ROWS" of one window run.
window() {
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f "%M" -o "$WORK/time.txt" \
    "$WINDOW" --open-only "$WORK/a.txt" "$WORK/b.txt" 2>/dev/null >"$WORK/window.out"
  awk -v m="$(tail -1 "$WORK/time.txt")" '/^OPEN/ { printf "%s %s %d %s\n", $2, $3, m, $4 }' \
    "$WORK/window.out"
}

batch >/dev/null
window >/dev/null
: >"$WORK/b.runs"
: >"$WORK/w.runs"
for ((i = 0; i < REPEAT; i++)); do
  batch >>"$WORK/b.runs"
  window >>"$WORK/w.runs"
done
# min FILE FIELD / max FILE FIELD over the runs.
min() { awk -v f="$2" 'NR == 1 || $f < m { m = $f } END { print m }' "$1"; }
max() { awk -v f="$2" '$f > m { m = $f } END { print m }' "$1"; }

echo "Main window open against the batch mode (fastest of $REPEAT runs each, largest peak," \
  "$(nproc) cores, $(date -u +%Y-%m-%d), load average $(cut -d' ' -f1-3 /proc/loadavg)):"
echo "  pair: 999,999 lines, 1% edited ($(stat -c %s "$WORK/a.txt") and $(stat -c %s "$WORK/b.txt") bytes);" \
  "$(awk '{ print $4 }' "$WORK/w.runs" | head -1) rows in the window"
echo
echo "| Case | window | batch mode | ratio | target | met |"
echo "|---|---:|---:|---:|---|---|"
awk -v l="$(min "$WORK/w.runs" 1)" -v p="$(min "$WORK/w.runs" 2)" -v b="$(min "$WORK/b.runs" 1)" \
  -v wm="$(max "$WORK/w.runs" 3)" -v bm="$(max "$WORK/b.runs" 2)" 'BEGIN {
  r = p / b
  printf "| second file chosen to pair shown (s) | %.3f | %.3f | %.2fx | <= 1.5x | %s |\n", p, b, r, (r <= 1.5 ? "yes" : "no")
  printf "| first file opened alone (s) | %.3f | - | - | - | - |\n", l
  r = wm / bm
  printf "| peak resident memory (MiB) | %.1f | %.1f | %.2fx | <= 2x | %s |\n", wm / 1024, bm / 1024, r, (r <= 2 ? "yes" : "no")
}'
