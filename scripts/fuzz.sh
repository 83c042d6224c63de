#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang, ASan and UBSan in build-fuzz/ and runs
# each for DURATION seconds (default 20), starting from its seed corpus in tests/fuzz/corpus/.
# Prints each target's runs and executions per second. Exits non-zero when a target finds a
# crash, a leak, undefined behaviour, a hang or a broken property; the input that did it is
# kept in build-fuzz/findings/ (replay it: build-fuzz/tests/bin/fuzz_<name> <file>).
#   scripts/fuzz.sh [DURATION] [name...]     names: reply_body locations number_text import_csv
#                                                import_xlsx
set -euo pipefail
cd "$(dirname "$0")/.."

DURATION="${1:-20}"
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(reply_body locations number_text import_csv import_xlsx)
BUILD=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUVIRA_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target fuzz-targets

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan.supp"

mkdir -p "$BUILD/findings"
failed=0
for name in "${TARGETS[@]}"; do
  work="$BUILD/corpus/$name"   # what the run adds; the committed seeds stay as they are
  log="$BUILD/fuzz_$name.log"
  mkdir -p "$work"
  if ! "$BUILD/tests/bin/fuzz_$name" -max_total_time="$DURATION" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$BUILD/findings/$name-" \
      "$work" "tests/fuzz/corpus/$name" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz_$name: FOUND A FAULT (input kept in $BUILD/findings/, log in $log)"
    failed=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  printf 'fuzz_%-12s %10s runs in %s s  %8s exec/s\n' "$name" "${runs:-?}" "$DURATION" "${rate:-?}"
done
exit "$failed"
