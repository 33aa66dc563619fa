#!/usr/bin/env bash
# Benchmark of the Compare Folders window against the batch mode on the same
# two trees, in one invocation: two copies of a source tree (default
# /usr/include), a few dozen files changed on the right, compared whole
# (content level 8). The window run (bench_folderwindow, offscreen: dialog,
# pre-scan, Start, live statistics, result in the main window's folder view)
# is timed from the command to the result shown; the batch mode
# ("tarvik /d L R /cs /it /ia") by its process's wall time. Both run
# alternately on a warm page cache; the fastest run of each counts. Also the
# window with the performance graph shown, and both without content compare.
#
#   bench/bench_folderwindow.sh [SOURCE] [DIR]
#
#   SOURCE  the tree copied to both sides (default /usr/include)
#   DIR     where the copies go (default /tmp/tarvik_bench_folderwindow);
#           they are kept and made again when SOURCE's file count changes
#
# Environment: BUILD_DIR (default build), REPEAT (runs of each; default 5).
set -euo pipefail

cd "$(dirname "$0")/.."
SOURCE=${1:-/usr/include}
DIR=${2:-/tmp/tarvik_bench_folderwindow}
BUILD_DIR=${BUILD_DIR:-build}
REPEAT=${REPEAT:-5}
TARVIK=$BUILD_DIR/app/tarvik
WINDOW=$BUILD_DIR/bench/bench_folderwindow
cmake --build "$BUILD_DIR" --target tarvik bench_folderwindow >/dev/null

stamp() { echo "$SOURCE $(find "$SOURCE" -type f | wc -l)"; }
mkdir -p "$DIR"
if [[ ! -d $DIR/L || "$(cat "$DIR/stamp" 2>/dev/null)" != "$(stamp)" ]]; then
  echo "copying $SOURCE twice into $DIR ..."
  rm -rf "$DIR/L" "$DIR/R" "$DIR/stamp"
  cp -a "$SOURCE" "$DIR/L" 2>/dev/null || true
  cp -a "$DIR/L" "$DIR/R"
  # Changes on the right: a byte appended (size differs) and a last byte
  # replaced (same size, found only by reading).
  i=0
  while IFS= read -r f; do
    if ((i % 2)); then printf 'x' >>"$f"; else printf 'Z' | dd of="$f" bs=1 seek=$(($(stat -c %s "$f") - 1)) conv=notrunc status=none; fi
    touch -r "$DIR/L/${f#"$DIR"/R/}" "$f"
    i=$((i + 1))
  done < <(find "$DIR/R" -type f -size +1k | sort | awk 'NR % 250 == 0')
  stamp >"$DIR/stamp"
fi
L=$DIR/L R=$DIR/R
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarvik_bench_folderwindow.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# ini CONTENT: a settings file with that content level.
ini() { printf '[ Velloran ]\nFCContent=%s\nFCBufSize=5\nFCGenLog=0\n' "$1" >"$WORK/c$1.ini"; }
ini 8
ini 0

# batch CONTENT: seconds of one batch run.
batch() {
  local start end
  start=$EPOCHREALTIME
  env -u DISPLAY -u WAYLAND_DISPLAY "$TARVIK" /d "$L" "$R" /cs /it /ia "/IniFile=$WORK/c$1.ini" \
    >"$WORK/batch.out" 2>&1 || true
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
# window CONTENT [--graph]: seconds of one window run from Start and from
# opening the dialog (its own clock), "run,whole".
window() {
  local content=$1
  shift
  cp "$WORK/c$content.ini" "$WORK/w.ini"
  QT_QPA_PLATFORM=offscreen "$WINDOW" "$@" "$WORK/w.ini" "$L" "$R" 2>/dev/null >"$WORK/window.out"
  cut -d' ' -f1,2 --output-delimiter=, "$WORK/window.out"
}
min() { sort -n | head -1; }

batch 8 >/dev/null
window 8 >/dev/null
declare -A T
for ((i = 0; i < REPEAT; i++)); do
  T[b8]+="$(batch 8) "
  T[w8]+="$(window 8) "
  T[g8]+="$(window 8 --graph) "
  T[b0]+="$(batch 0) "
  T[w0]+="$(window 0) "
done
# best KEY [FIELD]: the fastest of the runs (FIELD of "run,whole").
best() { tr ' ' '\n' <<<"${T[$1]}" | grep . | cut -d, -f"${2:-1}" | min; }

echo "Compare Folders window against the batch mode (fastest of $REPEAT runs each, $(nproc) cores," \
  "$(date -u +%Y-%m-%d)):"
echo "  trees: $(find "$L" -type f | wc -l) files, $(du -sh "$L" | cut -f1) a side (copies of $SOURCE)"
window 8 >/dev/null
echo "  window run: $(awk '{ printf "%d files compared, %d differences", $3, $4 }' "$WORK/window.out")"
batch 8 >/dev/null
echo "  batch mode: $(sed -n 4p "$WORK/batch.out")"
echo
echo "| Case | window (s) | batch mode (s) | ratio | target | met |"
echo "|---|---:|---:|---:|---|---|"
row() {
  awk -v name="$1" -v w="$2" -v b="$3" -v target="$4" 'BEGIN {
    r = w / b
    printf "| %s | %.3f | %.3f | %.2fx | <= %.1fx | %s |\n", name, w, b, r, target, (r <= target ? "yes" : "no")
  }'
}
row "whole content, Start to result" "$(best w8)" "$(best b8)" 1.5
row "whole content, Start to result, performance graph shown" "$(best g8)" "$(best b8)" 1.5
row "whole content, dialog opened to result (pre-scan first)" "$(best w8 2)" "$(best b8)" 1.5
row "no content compare, Start to result" "$(best w0)" "$(best b0)" 1.5
