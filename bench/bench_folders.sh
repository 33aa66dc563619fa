#!/usr/bin/env bash
# Benchmark of the batch folder compare ("tarvik /d L R /cs /it /ia", with a settings
# file whose content level reads whole files) against GNU "diff -rq" on the
# same two generated trees, in one invocation: the time of each, their ratio,
# and whether both found the same set of differing files. Optionally also the
# pre-scan of a tree of many empty files (time and peak memory) against a
# plain tree walk that also reads each file's size and time ("find -printf").
#
#   bench/bench_folders.sh [FILES] [DIR]
#
#   FILES  files per tree (default 100000)
#   DIR    where the trees go (default /tmp/tarvik_bench_folders); they are
#          kept and made again only when FILES changes
#
# Environment: BUILD_DIR (default build), REPEAT (timed runs of each, the
# fastest counts; default 3), PRESCAN_FILES (default 0 = skip; e.g. 1000000).
set -euo pipefail

cd "$(dirname "$0")/.."
FILES=${1:-100000}
DIR=${2:-/tmp/tarvik_bench_folders}
BUILD_DIR=${BUILD_DIR:-build}
REPEAT=${REPEAT:-3}
PRESCAN_FILES=${PRESCAN_FILES:-0}
GEN=$BUILD_DIR/bench/tool_gentree
FC=$BUILD_DIR/bench/tool_fcbatch
TARVIK=$BUILD_DIR/app/tarvik
PRESCAN=$BUILD_DIR/bench/tool_prescan
cmake --build "$BUILD_DIR" --target tarvik tool_gentree tool_fcbatch tool_prescan >/dev/null
for tool in diff find; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

# What the trees hold (file count and bytes per side): trees changed since
# they were made are made again.
tree_stamp() { echo "$FILES $(find "$DIR/L" "$DIR/R" -type f -printf "%s\n" | awk '{ n++; b += $1 } END { print n, b }')"; }

mkdir -p "$DIR"
if [[ ! -d "$DIR/L" || "$(cat "$DIR/files" 2>/dev/null)" != "$(tree_stamp)" ]]; then
  echo "making two trees of $FILES files in $DIR ..."
  rm -rf "$DIR/L" "$DIR/R" "$DIR/files"
  "$GEN" --files "$FILES" "$DIR/L" "$DIR/R" > "$DIR/expected.txt"
  tree_stamp > "$DIR/files"
fi
printf '[ Velloran ]\nFCContent=8\nFCBufSize=5\nFCGenLog=0\n' > "$DIR/bench.ini"

# Seconds of wall time of a command (its output goes to $DIR/out.txt).
timed() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" > "$DIR/out.txt" 2>/dev/null || true
  t1=$(date +%s%N)
  awk "BEGIN{printf \"%.3f\", ($t1 - $t0) / 1e9}"
}
fastest() {
  local best="" t
  for ((i = 0; i < REPEAT; i++)); do
    t=$(timed "$@")
    if [[ -z $best ]] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}

# One untimed run brings both trees into the page cache for both tools.
diff -rq "$DIR/L" "$DIR/R" > /dev/null || true

t_diff=$(fastest diff -rq "$DIR/L" "$DIR/R")
{ diff -rq "$DIR/L" "$DIR/R" 2>/dev/null || true; } | sed -E \
  -e "s|^Files $DIR/L/(.*) and $DIR/R/.* differ$|\1|" \
  -e "s|^Only in $DIR/[LR]: (.*)$|\1|" \
  -e "s|^Only in $DIR/[LR]/(.*): (.*)$|\1/\2|" | sort > "$DIR/diff_names.txt"

# The program itself is timed; the tool runs the same compare once more to
# write the names of the differing files.
t_fc=$(fastest env -u DISPLAY -u WAYLAND_DISPLAY "$TARVIK" /d "$DIR/L" "$DIR/R" /cs /it /ia \
  "/IniFile=$DIR/bench.ini")
"$FC" /d "$DIR/L" "$DIR/R" /cs /it /ia "/IniFile=$DIR/bench.ini" --names "$DIR/fc_names.txt" \
  > "$DIR/fc_out.txt" || true

same=no
cmp -s "$DIR/diff_names.txt" "$DIR/fc_names.txt" && same=yes
echo "folders: $FILES files per tree, $(du -sh "$DIR/L" | cut -f1) + $(du -sh "$DIR/R" | cut -f1)"
echo "  diff -rq:          ${t_diff} s ($(wc -l < "$DIR/diff_names.txt") differing)"
echo "  tarvik /d (whole): ${t_fc} s ($(wc -l < "$DIR/fc_names.txt") differing): $(head -1 "$DIR/fc_out.txt")"
echo "  ratio tarvik / diff -rq: $(awk "BEGIN{printf \"%.2f\", $t_fc / $t_diff}")"
echo "  same set of differing files: $same"
cmp -s "$DIR/expected.txt" "$DIR/fc_names.txt" || echo "  (tarvik's set differs from the generator's)"

if (( PRESCAN_FILES > 0 )); then
  P=$DIR/prescan
  if [[ "$(cat "$P.files" 2>/dev/null)" != "$PRESCAN_FILES" ]]; then
    echo "making a tree of $PRESCAN_FILES empty files ..."
    rm -rf "$P" "$P.files"
    "$GEN" --empty --files "$PRESCAN_FILES" "$P" - > /dev/null
    echo "$PRESCAN_FILES" > "$P.files"
  fi
  find "$P" -type f -printf "%s %T@\n" > /dev/null
  t_find=$(fastest find "$P" -type f -printf "%s %T@\n")
  read -r files folders _ ms kib < <("$PRESCAN" "$P")
  echo "pre-scan: $files files, $folders folders: ${ms} ms, peak ${kib} KiB;" \
    "find -printf: ${t_find} s; ratio $(awk "BEGIN{printf \"%.2f\", $ms / 1000 / $t_find}")"
fi
