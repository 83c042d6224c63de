#!/usr/bin/env bash
# Runs a command the way the tests expect the desktop to be: offscreen Qt, a throwaway HOME,
# a private session bus (call this script through dbus-run-session) with gnome-keyring's
# Secret Service started and unlocked.
set -euo pipefail

export HOME="$(mktemp -d /tmp/tuvira-test-home.XXXXXX)"
trap 'rm -rf "$HOME"' EXIT
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$HOME/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY

# A throwaway keyring password for a throwaway keyring.
eval "$(printf 'test-keyring' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL

# The daemon claims its bus name and creates the unlocked "login" collection a moment later.
# Wait for both: a test that asked earlier would have D-Bus start a second, empty daemon.
bus_call() {
  dbus-send --session --print-reply "$@" >/dev/null 2>&1
}
ready=""
for _ in $(seq 200); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' &&
     bus_call --dest=org.freedesktop.secrets /org/freedesktop/secrets/collection/login \
       org.freedesktop.DBus.Properties.Get string:org.freedesktop.Secret.Collection string:Locked; then
    ready=yes
    break
  fi
  sleep 0.05
done
if [ -z "$ready" ]; then
  echo "with-test-session: gnome-keyring's Secret Service did not come up" >&2
  exit 1
fi

# The daemon ends with the private session bus.
set +e
"$@"
exit $?
