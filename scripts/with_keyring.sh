#!/usr/bin/env bash
# Usage: scripts/with_keyring.sh KEYRING_DIR COMMAND...
# Runs COMMAND under a session bus of its own with an unlocked keyring (the real credential store), then ends
# both, whatever COMMAND's outcome, so no keyring daemon outlives the run.
# The keyring's files live in KEYRING_DIR, never in the user's own keyrings: a login keyring that the user's desktop,
# or another of the project's commands, left there with another password would not unlock, and the credential store
# would then refuse every item. The keyring's password is KEYRING_PASSWORD (a folder kept from run to run keeps the
# password it was made with).
set -uo pipefail
if [ -z "${WITH_KEYRING_INNER:-}" ]; then
  export WITH_KEYRING_INNER=1
  exec dbus-run-session --dbus-daemon="$(dirname "$0")/session_bus_daemon.sh" -- bash "$0" "$@"
fi
dir=$1
shift
mkdir -p "$dir/data" "$dir/run"
chmod 700 "$dir" "$dir/data" "$dir/run"
dir=$(cd "$dir" && pwd)
# In the foreground the daemon stays our child, so it can be ended below. Only the daemon reads the folder: the
# command keeps the user's own data and runtime folders.
printf '%s' "${KEYRING_PASSWORD:-keyring}" |
  XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/run" \
    gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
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
