#!/usr/bin/env bash
# The long fuzzing run: each libFuzzer target (tests/fuzz) for DURATION seconds (default 600)
# in the clang ASan + UBSan build, continuing from the corpus that earlier runs grew in
# build-fuzz/corpus/. Prints each target's runs and executions per second; the goal is at
# least 1,000 executions per second per target on one core of the reference machine, so that
# ten minutes try more than half a million inputs each.
#   bench/fuzz/run.sh [DURATION] [name...]
set -euo pipefail
exec "$(dirname "$0")/../../scripts/fuzz.sh" "${1:-600}" "${@:2}"
