#!/usr/bin/env bash
# Benchmark of the file batch mode ("tarvik /f a b") against GNU diff (and cmp
# where it applies), run on the same files in one invocation: generated files,
# the start-up on two one-line files, and the changed .py files of two Python
# standard libraries (pyenv) compared one process per pair.
# The unrelated pairs are a source-like file against one of other lines, and
# two files of random words that share only their blank and "    }" lines.
# Binary pairs are listed ("/ld") against `cmp -l`: generated pairs within and
# past the view's 999,999 hex lines, and two real shared libraries (the
# libpython of two Python versions under `pyenv root`, when there).
# Prints a markdown table of wall-time and peak-memory ratios (tarvik / reference).
#
#   bench/bench_batch.sh [BUILD_DIR]      (default: build)
#
# Environment: TARVIK (the program to measure; default BUILD_DIR/app/tarvik),
# REPEAT (runs per measurement, the fastest counts; default 3),
# STARTUP_REPEAT (runs for the one-line case; default 200), PAIRS_REPEAT (runs
# of the Python pairs; default 3), PY_LEFT and PY_RIGHT (the two standard
# libraries; default 3.12 and 3.13 under `pyenv root`, the case is left out
# when there are none), CASES ("text", "binary" or both, comma-separated;
# default both), BENCH_TMP (where the files go; default a new folder under
# $TMPDIR or /tmp).
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
TARVIK=${TARVIK:-$BUILD_DIR/app/tarvik}
GENTEXT=$BUILD_DIR/bench/tool_gentext
GENBIN=$BUILD_DIR/bench/tool_genbin
REPEAT=${REPEAT:-3}
STARTUP_REPEAT=${STARTUP_REPEAT:-200}
PAIRS_REPEAT=${PAIRS_REPEAT:-3}
CASES=${CASES:-text,binary}
for exe in "$TARVIK" "$GENTEXT" "$GENBIN"; do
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

# Where a measured command writes its output. A listing goes to a file: GNU
# cmp notices /dev/null and stops at the first difference, as "cmp -s" does.
OUT=/dev/null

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
    /usr/bin/time -f "%M" -o "$WORK/time.txt" "$@" >"$OUT" 2>"$WORK/stderr.txt"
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
  # A case without peak figures (many processes) shows none.
  local tpeak="-" rpeak="-" mshown="-"
  if ((TM > 0 && RM > 0)); then tpeak=$(mib "$TM") rpeak=$(mib "$RM") mshown=${mratio}x; fi
  ROWS+=("| $name | $ref | $TT | $RT | ${tratio}x | $tpeak | $rpeak | $mshown | $target | $met |")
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

# run_bin_case CASE RUNS LEFT RIGHT EXIT TARGET TIME_LIMIT: the listing of a
# binary pair ("/f LEFT RIGHT /ld") against "cmp -l", which lists every
# differing byte. Sets BIN_PEAK to tarvik's peak (KiB).
run_bin_case() {
  local name=$1 runs=$2 left=$3 right=$4 code=$5 target=$6 tlim=$7
  echo "measuring: $name" >&2
  OUT=$WORK/listing.out
  measure "$runs" "$code" "$TARVIK" /f "$left" "$right" /ld "/IniFile=$INI"
  local tt=$T tm=$M bad=$FAILED
  measure "$runs" "$code" cmp -l "$left" "$right"
  OUT=/dev/null
  rm -f "$WORK/listing.out"
  TT=$tt TM=$tm RT=$T RM=$M BAD=$((bad | FAILED))
  BIN_PEAK=$tm
  row "$name" "cmp -l" "$target" "$tlim" -
}

# bare RUNS EXPECTED_EXIT CMD...: sets T to the fastest wall time of RUNS runs
# without the /usr/bin/time wrapper, whose own start-up would be most of what
# a one-line compare measures; FAILED as in measure.
bare() {
  local runs=$1 expected=$2 i start end rc t
  shift 2
  T=""
  FAILED=0
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    set +e
    "$@" >/dev/null 2>&1
    rc=$?
    set -e
    end=$EPOCHREALTIME
    ((rc == expected)) || FAILED=1
    t=$(((${end/./} - ${start/./})))  # microseconds
    if [[ -z $T ]] || ((t < T)); then T=$t; fi
  done
  T=$(awk -v u="$T" 'BEGIN { printf "%.4f", u / 1e6 }')
}

# startup_case LEFT RIGHT: the start-up row against diff and cmp; the time
# without the wrapper, the peak memory through it.
startup_case() {
  local name="one line each (start-up)" left=$1 right=$2 tt tm bad ref
  echo "measuring: $name" >&2
  measure 1 1 "$TARVIK" /f "$left" "$right" "/IniFile=$INI"
  tm=$M bad=$FAILED
  bare "$STARTUP_REPEAT" 1 "$TARVIK" /f "$left" "$right" "/IniFile=$INI"
  tt=$T bad=$((bad | FAILED))
  for ref in diff cmp; do
    measure 1 1 "$ref" "$left" "$right"
    RM=$M BAD=$((bad | FAILED))
    bare "$STARTUP_REPEAT" 1 "$ref" "$left" "$right"
    TT=$tt TM=$tm RT=$T BAD=$((BAD | FAILED))
    if [[ $ref == diff ]]; then
      row "$name" "$ref" "time <= 2.0x" 2.0 -
    else
      row "$name" "$ref" "-" - -
    fi
  done
}

# The changed .py files of two Python standard libraries: a path in both
# whose bytes differ (site-packages left out).
python_pairs() {
  local root left right rel
  root=$(pyenv root 2>/dev/null || echo "$HOME/.pyenv")
  left=${PY_LEFT:-$(ls -d "$root"/versions/3.12*/lib/python3.12 2>/dev/null | tail -1 || true)}
  right=${PY_RIGHT:-$(ls -d "$root"/versions/3.13*/lib/python3.13 2>/dev/null | tail -1 || true)}
  [[ -d $left && -d $right ]] || return 0
  (cd "$left" && find . -name '*.py' -not -path '*/site-packages/*' | sort) | while read -r rel; do
    if [[ -f $right/$rel ]] && ! cmp -s "$left/$rel" "$right/$rel"; then
      printf '%s\t%s\n' "$left/$rel" "$right/$rel"
    fi
  done
  return 0
}

# each_pair LIST CMD...: runs CMD LEFT RIGHT for every pair of the list, one
# process each; sets T (seconds of the whole list) and FAILED (a pair whose
# exit code was not 1).
each_pair() {
  local list=$1 a b rc start end
  shift
  FAILED=0
  start=$EPOCHREALTIME
  while IFS=$'\t' read -r a b; do
    set +e
    "$@" "$a" "$b" >/dev/null 2>&1
    rc=$?
    set -e
    ((rc == 1)) || FAILED=1
  done <"$list"
  end=$EPOCHREALTIME
  T=$(((${end/./} - ${start/./})))
}

# tarvik_pair LEFT RIGHT: one file compare with the benchmark's settings.
tarvik_pair() { "$TARVIK" /f "$1" "$2" "/IniFile=$INI"; }

# pairs_case: every changed pair one process each, tarvik and diff in turn,
# the fastest pass of each.
pairs_case() {
  local list=$WORK/pairs.txt count i tt=0 rt=0 bad=0
  python_pairs >"$list"
  count=$(wc -l <"$list")
  if ((count == 0)); then
    echo "no Python standard libraries found: the pairs case is left out" >&2
    return 0
  fi
  echo "measuring: $count Python pairs" >&2
  for ((i = 0; i < PAIRS_REPEAT; i++)); do
    each_pair "$list" tarvik_pair && ((tt == 0 || T < tt)) && tt=$T
    bad=$((bad | FAILED))
    each_pair "$list" diff && ((rt == 0 || T < rt)) && rt=$T
    bad=$((bad | FAILED))
  done
  TT=$(awk -v u="$tt" 'BEGIN { printf "%.3f", u / 1e6 }')
  RT=$(awk -v u="$rt" 'BEGIN { printf "%.3f", u / 1e6 }')
  TM=0 RM=0 BAD=$bad
  row "$count changed Python files, one process each" diff "time <= 1.5x" 1.5 -
}

if [[ $CASES == *text* ]]; then
echo "generating files in $WORK" >&2
"$GENTEXT" --quiet --lines 999999 "$WORK/base.txt"
"$GENTEXT" --quiet --lines 999999 --edit-percent 1 "$WORK/edited.txt"
"$GENTEXT" --quiet --lines 999999 --unrelated "$WORK/unrelated.txt"
"$GENTEXT" --quiet --lines 999999 --random-words --seed 1 "$WORK/words1.txt"
"$GENTEXT" --quiet --lines 999999 --random-words --seed 2 "$WORK/words2.txt"
cp "$WORK/base.txt" "$WORK/copy.txt"
printf 'one line\n' >"$WORK/one_a.txt"
printf 'one line!\n' >"$WORK/one_b.txt"
size_mb=$(awk -v s="$(stat -c %s "$WORK/base.txt")" 'BEGIN { printf "%.1f", s / 1e6 }')

run_case "999,999 lines, 1% edited" "$REPEAT" "$WORK/base.txt" "$WORK/edited.txt" 1 diff \
  "time <= 1.0x, memory <= 2.5x" 1.0 2.5
run_case "999,999 lines, unrelated" "$REPEAT" "$WORK/base.txt" "$WORK/unrelated.txt" 1 diff \
  "time <= 1.2x" 1.2 -
run_case "999,999 lines of random words, unrelated but for blank and \"    }\" lines" "$REPEAT" \
  "$WORK/words1.txt" "$WORK/words2.txt" 1 diff "time <= 1.2x" 1.2 -
run_case "identical, $size_mb MB" "$REPEAT" "$WORK/base.txt" "$WORK/copy.txt" 0 "diff cmp" \
  "time <= 2.0x" 2.0 -
startup_case "$WORK/one_a.txt" "$WORK/one_b.txt"
pairs_case
rm -f "$WORK"/*.txt
fi

peak15=0 peak100=0
if [[ $CASES == *binary* ]]; then
echo "generating binary files in $WORK" >&2
"$GENBIN" "$WORK/bin15.bin"
"$GENBIN" --modify-every 1000 "$WORK/bin15_mod.bin"
"$GENBIN" --insert-every 65536 "$WORK/bin15_ins.bin"
"$GENBIN" --bytes 100000000 "$WORK/bin100.bin"
"$GENBIN" --bytes 100000000 --modify-every 100000 "$WORK/bin100_mod.bin"
cp "$WORK/bin100.bin" "$WORK/bin100_copy.bin"
run_bin_case "binary 15 MB (999,999 hex lines), 1 byte in 1,000 changed, /ld" "$REPEAT" \
  "$WORK/bin15.bin" "$WORK/bin15_mod.bin" 1 "time <= 2.0x, memory bounded" 2.0
peak15=$BIN_PEAK
run_bin_case "binary 15 MB, a 16-byte line inserted every 64 KiB, /ld" "$REPEAT" \
  "$WORK/bin15.bin" "$WORK/bin15_ins.bin" 1 "report" -
run_bin_case "binary 100 MB (past 999,999 hex lines), 1 byte in 100,000 changed, /ld" \
  "$REPEAT" "$WORK/bin100.bin" "$WORK/bin100_mod.bin" 1 "time <= 2.0x, memory bounded" 2.0
peak100=$BIN_PEAK
run_bin_case "binary 100 MB, identical" "$REPEAT" "$WORK/bin100.bin" "$WORK/bin100_copy.bin" 0 \
  "time <= 2.0x" 2.0
pylib=$(pyenv root 2>/dev/null)/versions
lib_a=$(ls "$pylib"/3.12.*/lib/libpython3.12.so.1.0 2>/dev/null | head -1 || true)
lib_b=$(ls "$pylib"/3.13.*/lib/libpython3.13.so.1.0 2>/dev/null | head -1 || true)
if [[ -n $lib_a && -n $lib_b ]]; then
  run_bin_case "real: libpython3.12.so against libpython3.13.so (about 30 MB each), /ld" \
    "$REPEAT" "$lib_a" "$lib_b" 1 "report" -
else
  echo "skipped the real binary pair: no libpython 3.12 and 3.13 under pyenv root" >&2
fi
rm -f "$WORK"/*.bin
fi

echo
echo "Batch mode \`tarvik /f\` against the reference tools on the same files (fastest of" \
  "$REPEAT runs, $STARTUP_REPEAT for the start-up case, $PAIRS_REPEAT for the Python pairs;" \
  "$(nproc) cores, $(date -u +%Y-%m-%d))."
echo
echo "| Case | Reference | tarvik (s) | reference (s) | time ratio | tarvik peak (MiB) | reference peak (MiB) | memory ratio | target | met |"
echo "|---|---|---:|---:|---:|---:|---:|---:|---|---|"
printf '%s\n' "${ROWS[@]}"
if [[ $CASES == *binary* ]]; then
  echo
  echo "Peak memory of the binary listing: $(mib "$peak15") MiB for the 15 MB pair," \
    "$(mib "$peak100") MiB for the 100 MB pair."
fi
