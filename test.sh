#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: in the normal build and in
# a build with AddressSanitizer and UndefinedBehaviorSanitizer; then runs each fuzz target
# for a short while in a clang build of its own. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

JOBS="$(nproc)"
run_tests() {
  local dir="$1"
  # Each test starts its own private session bus and keyring (see tests/CMakeLists.txt).
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$JOBS"
}

echo "== normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
run_tests build

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTUVIRA_SANITIZE=ON -DTUVIRA_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan.supp"
run_tests build-asan

echo "== libFuzzer targets (clang, ASan + UBSan), 20 seconds each"
./scripts/fuzz.sh 20

echo "All tests passed."
