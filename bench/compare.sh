#!/usr/bin/env bash
# Side by side: the benchmarks of commit REF and of this work tree, in one sitting.
#
#   bench/compare.sh REF [rounds]       e.g.  bench/compare.sh main 3
#
# Builds the decoding, grid and start-up benchmarks of REF in a scratch folder of its own (its sources
# from `git archive`, kept between calls; with ccache the second time is quick) and those of
# this work tree in build/, then runs REF's and the work tree's alternately, `rounds` times
# each (3 unless given), so that both see the same state of a shared machine. Prints each
# headline figure of both (the median over the rounds) and their ratio, work tree / REF;
# "n/a" where a benchmark of that version does not print the figure.
#
# The scratch folder is $TUVIRA_COMPARE_DIR/<commit> (default ~/.cache/tuvira-compare); the
# whole output of each run is kept in its last-run/ until the next comparison.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: bench/compare.sh REF [rounds]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
rounds=${2:-3}
sha=$(git -C "$here" rev-parse --verify "$1^{commit}")
scratch=${TUVIRA_COMPARE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tuvira-compare}/${sha:0:12}
targets=(bench-decode-locations bench-reservation-grid
         bench-startup bench-tuvira-admin bench-minimal-window bench-text-window)

build() {  # <source folder> <build folder>; the logs go into the build folder
  mkdir -p "$2"
  if [ ! -f "$2/CMakeCache.txt" ]; then
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$2/compare-configure.log" 2>&1 ||
      { cat "$2/compare-configure.log" >&2; exit 1; }
  fi
  cmake --build "$2" -j2 --target "${targets[@]}" >"$2/compare-build.log" 2>&1 ||
    { tail -40 "$2/compare-build.log" >&2; exit 1; }
}

mkdir -p "$scratch"
if [ ! -f "$scratch/src/CMakeLists.txt" ]; then
  rm -rf "$scratch/src"
  mkdir -p "$scratch/src"
  git -C "$here" archive "$sha" | tar -x -C "$scratch/src"
fi
echo "building ${sha:0:12} in $scratch ..." >&2
build "$scratch/src" "$scratch/build"
echo "building the work tree in $here/build ..." >&2
build "$here" "$here/build"

# Each run's whole output stays in the scratch folder until the next comparison.
out="$scratch/last-run"
rm -rf "$out"
mkdir -p "$out"
# The start-up benchmark shows real windows: on the display there is, or on a virtual one.
display=()
if [ -z "${DISPLAY:-}" ]; then
  display=(xvfb-run -a)
fi
run() {  # <ref|work> <bin folder> <round>
  "$2/bench-decode-locations" >"$out/$1-decode-$3.txt" 2>&1 || true
  QT_QPA_PLATFORM=offscreen "$2/bench-reservation-grid" --runs 5 >"$out/$1-grid-$3.txt" 2>&1 || true
  "${display[@]}" "$2/bench-startup" --runs 9 >"$out/$1-startup-$3.txt" 2>&1 || true
}
for ((i = 1; i <= rounds; ++i)); do
  echo "round $i of $rounds ..." >&2
  run ref "$scratch/build/bin" "$i"
  run work "$here/build/bin" "$i"
done

# The headline figures of each output, median over the rounds, side by side.
python3 - "$out" "$rounds" "${sha:0:12}" <<'EOF'
import re, statistics, sys
folder, rounds, ref = sys.argv[1], int(sys.argv[2]), sys.argv[3]

FIGURES = [  # (label, benchmark, pattern of the number)
    ("decode: program's decoder, median ms", "decode", r"simdjson DOM \([^)]*\):\s+([\d.]+) ms"),
    ("decode: program's decoder, MB/s", "decode", r"simdjson DOM \([^)]*\):\s+[\d.]+ ms \[\s*[\d.]+\]\s+([\d.]+) MB/s"),
    ("decode: nlohmann/json, median ms", "decode", r"nlohmann/json, same records and checks:\s+([\d.]+) ms"),
    ("decode: ratio to nlohmann/json (x)", "decode", r"ratio: ([\d.]+)x"),
    ("decode: slowest round, MB/s", "decode", r"every round: slowest [\d.]+ ms, ([\d.]+) MB/s"),
    ("decode: slowest round to nlohmann/json (x)", "decode", r"every round: slowest [\d.]+ ms, [\d.]+ MB/s(?: \[[^\]]*\])?, ([\d.]+)x"),
    ("decode 1M spaces: first of a fresh process, ms", "decode", r"first decode of a fresh process: median ([\d.]+) ms"),
    ("decode 1M spaces: warm, MB/s", "decode", r"warm decode \(buffers kept\): median [\d.]+ ms[^,]*, ([\d.]+) MB/s"),
    ("decode 1M spaces: first to warm (x)", "decode", r"first to warm: ([\d.]+)x"),
    ("decode 1M spaces: peak above before, to reply (x)", "decode", r"([\d.]+)x the reply's size"),
    ("decode: time per space, 1M to 100k spaces (x)", "decode", r"linearity: .*?, ([\d.]+)x \[goal"),
    ("grid: bytes -> painted, median ms", "grid", r"bytes -> painted grid: median ([\d.]+) ms"),
    ("grid: decode within it, median ms", "grid", r"bytes -> painted grid: median [\d.]+ ms \(decode ([\d.]+)"),
    ("grid: sort of 100,000 spaces, median ms", "grid", r"bytes -> painted grid: median [\d.]+ ms \(decode [\d.]+, sort ([\d.]+)"),
    ("grid: first load of a fresh process, ms", "grid", r"first load of a fresh process: median ([\d.]+) ms"),
    ("grid: that load to later loads (x)", "grid", r"first load of a fresh process: .*?, ([\d.]+)x the median of later"),
    ("grid: to nlohmann/json's decode (x)", "grid", r"decode of the same reply[^:]*: ([\d.]+)x"),
    ("grid: load after memory given back, ms", "grid", r"second run \(buffers got anew\): ([\d.]+) ms"),
    ("grid: that load to a kept one (x)", "grid", r"to the loads with the buffers kept: ([\d.]+)x"),
    ("grid: slowest scroll step, processor ms", "grid", r"processor time of the GUI thread: slowest ([\d.]+) ms"),
    ("grid: memory a load leaves, settled (x)", "grid", r"settled ([\d.]+)x"),
    ("grid: peak after the grid, MB", "grid", r"peak memory \(VmHWM\) after the grid: ([\d.]+) MB"),
    ("grid: per further reservation screen, KB", "grid", r"per reservation screen[^:]*: ([\d.]+) KB resident"),
    ("grid: search, first keystroke ms", "grid", r"search keystroke at \d+ spaces: first ([\d.]+) ms"),
    ("grid: one edit with a filter on, median ms", "grid", r"one edit with a filter on[^:]*: median ([\d.]+) ms"),
    ("grid: read again unchanged, median ms", "grid", r"read again of the unchanged \d+ spaces: median ([\d.]+) ms"),
    ("grid: read again beyond the decode, median ms", "grid", r"the part after the decode[^:]*: median ([\d.]+) ms"),
    ("grid: read again to a load (x)", "grid", r"read again of the unchanged \d+ spaces: median .*?\), ([\d.]+)x"),
    ("grid: bulk edit of 10,000, ms", "grid", r"apply a bulk edit: ([\d.]+) ms"),
    ("grid: that bulk edit undone, ms", "grid", r"that bulk edit undone: ([\d.]+) ms"),
    ("start-up: program's first paint, median ms", "startup", r"tuvira-admin\s+first paint median ([\d.]+) ms"),
    ("start-up: window with one text line, median ms", "startup", r"one text line\s+first paint median ([\d.]+) ms"),
    ("start-up: program to that window, time (x)", "startup", r"to the window with one text line: time ([\d.]+)x"),
    ("start-up: program's memory once idle, MiB", "startup", r"tuvira-admin\s+first paint .*?VmRSS median ([\d.]+) MiB"),
    ("start-up: program to that window, memory (x)", "startup", r"to the window with one text line: .*?memory ([\d.]+)x"),
]

def figure(side, bench, pattern):
    values = []
    for i in range(1, rounds + 1):
        try:
            text = open(f"{folder}/{side}-{bench}-{i}.txt", encoding="utf-8", errors="replace").read()
        except OSError:
            continue
        match = re.search(pattern, text)
        if match:
            values.append(float(match.group(1)))
    return statistics.median(values) if values else None

def shown(value):
    return "n/a" if value is None else f"{value:.2f}"

width = max(len(label) for label, _, _ in FIGURES)
print(f"{'figure (median of ' + str(rounds) + ' alternating rounds)':<{width}}  {ref:>12}  {'work tree':>12}  {'work/ref':>8}")
for label, bench, pattern in FIGURES:
    a, b = figure("ref", bench, pattern), figure("work", bench, pattern)
    ratio = f"{b / a:.2f}x" if a and b is not None else "n/a"
    print(f"{label:<{width}}  {shown(a):>12}  {shown(b):>12}  {ratio:>8}")
print(f"(each run's whole output: {folder})")
EOF
