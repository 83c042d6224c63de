#!/usr/bin/env bash
# A longer run of the reservation screen's soak than ./test.sh makes: more seeds, more
# operations per seed, against the loopback API that delays, refuses, fails and changes
# spaces behind the screen's back. A failing seed prints its sequence of operations.
#
#   scripts/soak.sh [seeds] [operations]      (default 50 seeds of 600 operations)
set -euo pipefail
cd "$(dirname "$0")/.."
test -x build/tests/bin/tst_operacao_viva || { echo "build first: cmake --build build --target tst_operacao_viva" >&2; exit 2; }
export TUVIRA_SOAK_SEEDS="${1:-50}" TUVIRA_SOAK_OPERATIONS="${2:-600}" QT_QPA_PLATFORM=offscreen
exec dbus-run-session -- scripts/with-test-session.sh build/tests/bin/tst_operacao_viva -silent
