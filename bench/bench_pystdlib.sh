#!/usr/bin/env bash
# Benchmark of the folder batch mode on a real source tree pair: two Python
# standard libraries (3.12 against 3.13 from pyenv, else the two newest
# installed), "tarvik /d L R /cs /it /ia" with a settings file whose content
# level reads whole files, against GNU "diff -rq" on the same two folders, in
# one invocation. Both tools run alternately on a warm page cache; the fastest
# wall time and the largest peak resident set of each count.
#
#   bench/bench_pystdlib.sh [LEFT RIGHT]
#
# Environment: BUILD_DIR (default build), TARVIK (the program to measure;
# default BUILD_DIR/app/tarvik), BEFORE (another build's program, measured
# alternately with the two in the same runs, for a before-and-after row),
# REPEAT (runs of each; default 7), STRACE=1 also counts the stat calls and
# the threads' hand-overs (futex and sched_yield calls) of one run of each
# (needs strace). The load average at the start and at the end is printed.
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
REPEAT=${REPEAT:-7}
TARVIK=${TARVIK:-$BUILD_DIR/app/tarvik}
[[ -x $TARVIK ]] || { echo "missing $TARVIK: build first (cmake --build $BUILD_DIR)" >&2; exit 1; }
BEFORE=${BEFORE:-}
[[ -z $BEFORE || -x $BEFORE ]] || { echo "missing $BEFORE" >&2; exit 1; }
for tool in diff /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

if (($# == 2)); then
  L=$1 R=$2
else
  root=$(pyenv root 2>/dev/null || echo "$HOME/.pyenv")
  libs=()
  for v in 3.12 3.13; do
    d=$(ls -d "$root"/versions/"$v"*/lib/python"$v" 2>/dev/null | tail -1 || true)
    [[ -n $d ]] && libs+=("$d")
  done
  if ((${#libs[@]} < 2)); then
    mapfile -t libs < <(ls -d "$root"/versions/*/lib/python3.* 2>/dev/null | sort -V | tail -2)
  fi
  ((${#libs[@]} == 2)) || { echo "two Python standard libraries needed (pyenv), or LEFT RIGHT" >&2; exit 1; }
  L=${libs[0]} R=${libs[1]}
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarvik_bench_pystdlib.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
printf '[ Velloran ]\nFCContent=8\nFCBufSize=5\nFCGenLog=0\n' >"$WORK/bench.ini"
TARVIK_CMD=(env -u DISPLAY -u WAYLAND_DISPLAY "$TARVIK" /d "$L" "$R" /cs /it /ia "/IniFile=$WORK/bench.ini")
BEFORE_CMD=(env -u DISPLAY -u WAYLAND_DISPLAY "$BEFORE" /d "$L" "$R" /cs /it /ia "/IniFile=$WORK/bench.ini")
DIFF_CMD=(diff -rq "$L" "$R")

# one NAME CMD...: runs the command once; appends "seconds KiB" to $WORK/NAME.
one() {
  local name=$1 start end
  shift
  start=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$WORK/time.txt" "$@" >"$WORK/$name.out" 2>/dev/null || true
  end=$EPOCHREALTIME
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }') $(tail -1 "$WORK/time.txt")" \
    >>"$WORK/$name"
}
fastest() { sort -n "$WORK/$1" | head -1 | cut -d' ' -f1; }
peak() { sort -n -k2 "$WORK/$1" | tail -1 | cut -d' ' -f2; }

# Untimed runs bring both trees into the page cache.
"${DIFF_CMD[@]}" >/dev/null 2>&1 || true
"${TARVIK_CMD[@]}" >/dev/null 2>&1 || true
LOAD_START=$(cut -d' ' -f1-3 /proc/loadavg)
for ((i = 0; i < REPEAT; i++)); do
  one diff "${DIFF_CMD[@]}"
  one tarvik "${TARVIK_CMD[@]}"
  if [[ -n $BEFORE ]]; then one before "${BEFORE_CMD[@]}"; fi
done
LOAD_END=$(cut -d' ' -f1-3 /proc/loadavg)

files() { find "$1" -type f | wc -l; }
td=$(fastest diff) tt=$(fastest tarvik) md=$(peak diff) mt=$(peak tarvik)
echo "Python standard libraries, whole-content folder compare, warm cache (fastest of $REPEAT runs each," \
  "$(nproc) cores, $(date -u +%Y-%m-%d), load average $LOAD_START at the start, $LOAD_END at the end):"
echo "  left:  $L ($(files "$L") files, $(du -sh "$L" | cut -f1))"
echo "  right: $R ($(files "$R") files, $(du -sh "$R" | cut -f1))"
echo "  tarvik: $(sed -n 4p "$WORK/tarvik.out")"
echo "  diff -rq: $(wc -l <"$WORK/diff.out") lines"
echo
echo "| Case | tarvik (s) | diff -rq (s) | time ratio | tarvik peak (MiB) | diff -rq peak (MiB) | memory ratio | target | met |"
echo "|---|---:|---:|---:|---:|---:|---:|---|---|"
awk -v tt="$tt" -v td="$td" -v mt="$mt" -v md="$md" 'BEGIN {
  tr = tt / td; mr = mt / md
  met = (tr <= 1.0 && mt / 1024 <= 16) ? "yes" : "no"
  printf "| /d /cs /it /ia, whole content | %.3f | %.3f | %.2fx | %.1f | %.1f | %.1fx | time <= 1.0x, peak <= 16 MiB | %s |\n",
    tt, td, tr, mt / 1024, md / 1024, mr, met
}'
if [[ -n $BEFORE ]]; then
  tb=$(fastest before) mb=$(peak before)
  awk -v tt="$tb" -v td="$td" -v mt="$mb" -v md="$md" 'BEGIN {
    printf "| before: %s | %.3f | %.3f | %.2fx | %.1f | %.1f | %.1fx | | |\n",
      "'"$BEFORE"'", tt, td, tt / td, mt / 1024, md / 1024, mt / md
  }'
fi

if [[ ${STRACE:-0} == 1 ]] && command -v strace >/dev/null; then
  for name in tarvik diff; do
    if [[ $name == tarvik ]]; then cmd=("${TARVIK_CMD[@]}"); else cmd=("${DIFF_CMD[@]}"); fi
    strace -f -c -o "$WORK/strace.txt" "${cmd[@]}" >/dev/null 2>&1 || true
    echo "  $name system calls: $(awk '$NF ~ /stat/ { n += $4 } END { printf "%d stat", n }' "$WORK/strace.txt")," \
      "$(awk '$NF == "openat" { print $4 }' "$WORK/strace.txt") openat," \
      "$(awk '$NF == "getdents64" { print $4 }' "$WORK/strace.txt") getdents64," \
      "$(awk '$NF == "futex" { print $4 }' "$WORK/strace.txt") futex," \
      "$(awk '$NF == "sched_yield" { print $4 }' "$WORK/strace.txt") sched_yield"
  done
fi
