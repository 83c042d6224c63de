#!/usr/bin/env bash
# Opens Tuvira Admin against a local tuvira-api filled with sample locations.
#
#   ./run.sh               on a desktop
#   xvfb-run -a ./run.sh   on a machine without a display
#
# Installs what is missing, builds, starts build/bin/tuvira-api with its
# database under ${XDG_DATA_HOME:-~/.local/share}/tuvira, prints the
# administrator's e-mail and password, runs build/bin/tuvira-admin pointed at
# it, and stops the server when the program closes.
# The password is $TUVIRA_DEMO_PASSWORD when set; otherwise one is made at the
# first run and kept in <data directory>/demo-password, readable only by you.
set -euo pipefail
cd "$(dirname "$0")"

EMAIL="admin@tuvira.local"
DATA="${XDG_DATA_HOME:-$HOME/.local/share}/tuvira"

./scripts/install-deps.sh

echo "== building"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the window cannot open." >&2
  echo "Run it on a virtual display instead:  xvfb-run -a ./run.sh" >&2
  exit 1
fi
for program in build/bin/tuvira-api build/bin/tuvira-admin; do
  if [ ! -x "$program" ]; then
    echo "error: $program was not built" >&2
    exit 1
  fi
done

mkdir -p "$DATA"
chmod 700 "$DATA"
if [ -n "${TUVIRA_DEMO_PASSWORD:-}" ]; then
  PASSWORD="$TUVIRA_DEMO_PASSWORD"
else
  if [ ! -s "$DATA/demo-password" ]; then
    (umask 077 && head -c 18 /dev/urandom | base64 | tr '+/' '-_' >"$DATA/demo-password")
  fi
  chmod 600 "$DATA/demo-password"
  PASSWORD="$(head -n 1 "$DATA/demo-password")"
fi

RUN_DIR="$(mktemp -d "${TMPDIR:-/tmp}/tuvira-run.XXXXXX")"
SERVER_PID=""
stop_server() {
  if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
    kill -TERM "$SERVER_PID" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$SERVER_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  exec 3<&- 2>/dev/null || true
  rm -rf "$RUN_DIR"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

# The server announces its address on standard output; read it through a fifo.
mkfifo "$RUN_DIR/stdout"
# The password reaches the server on standard input, never on its command line (which
# every user of the machine can read).
build/bin/tuvira-api --demo --database "$DATA/tuvira-api.sqlite3" --port 0 \
  --admin-email "$EMAIL" --admin-password-file - <<<"$PASSWORD" \
  >"$RUN_DIR/stdout" 2>"$DATA/tuvira-api.log" &
SERVER_PID=$!
exec 3<"$RUN_DIR/stdout"
line=""
if ! read -r -t 60 line <&3 || [[ "$line" != "listening on http://"* ]]; then
  echo "error: tuvira-api did not start; its log ($DATA/tuvira-api.log) says:" >&2
  cat "$DATA/tuvira-api.log" >&2
  exit 1
fi
API_URL="${line#listening on }"

echo
echo "Local API:  $API_URL  (log: $DATA/tuvira-api.log)"
echo "Sign in with"
echo "  e-mail:   $EMAIL"
echo "  password: $PASSWORD"
echo

export TUVIRA_API_URL="$API_URL"

# The program keeps its token in the Secret Service of the session bus. Without
# a session bus, or without a Secret Service on it, it runs on a private bus
# with a throwaway gnome-keyring that ends with it.
has_secret_service() {
  local names
  names="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.ListNames 2>/dev/null
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.ListActivatableNames 2>/dev/null)" || true
  [[ "$names" == *'"org.freedesktop.secrets"'* ]]
}

set +e
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && has_secret_service; then
  build/bin/tuvira-admin
  status=$?
else
  echo "(no Secret Service on a session bus: using a private one with a throwaway keyring)"
  mkdir -p "$RUN_DIR/keyring" "$RUN_DIR/runtime"
  chmod 700 "$RUN_DIR/keyring" "$RUN_DIR/runtime"
  KEYRING_HOME="$RUN_DIR/keyring" KEYRING_RUNTIME="$RUN_DIR/runtime" \
  KEYRING_PASSWORD="$(head -c 18 /dev/urandom | base64)" \
    dbus-run-session -- bash -c '
      eval "$(printf %s "$KEYRING_PASSWORD" |
        XDG_DATA_HOME="$KEYRING_HOME" XDG_RUNTIME_DIR="$KEYRING_RUNTIME" \
        gnome-keyring-daemon --unlock --components=secrets)"
      export GNOME_KEYRING_CONTROL
      export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$KEYRING_RUNTIME}"
      unset KEYRING_PASSWORD
      exec "$@"' bash build/bin/tuvira-admin
  status=$?
fi
exit "$status"
