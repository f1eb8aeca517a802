#!/usr/bin/env bash
# Usage: scripts/with_keyring.sh PASSWORD COMMAND...
# Runs COMMAND under a session bus of its own with an unlocked keyring (the real credential store), then ends
# both, whatever COMMAND's outcome, so no keyring daemon outlives the run.
set -uo pipefail
if [ -z "${WITH_KEYRING_INNER:-}" ]; then
  export WITH_KEYRING_INNER=1
  exec dbus-run-session -- bash "$0" "$@"
fi
password=$1
shift
# In the foreground the daemon stays our child, so it can be ended below.
printf '%s' "$password" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
KEYRING_PID=$!
stop_keyring() { kill "$KEYRING_PID" 2>/dev/null; wait "$KEYRING_PID" 2>/dev/null; }
trap stop_keyring EXIT
for _ in $(seq 1 50); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  kill -0 "$KEYRING_PID" 2>/dev/null || { echo "with_keyring.sh: the keyring daemon did not start" >&2; break; }
  sleep 0.1
done
unset WITH_KEYRING_INNER
"$@"
