#!/usr/bin/env bash
# Builds the client against a local demo platform on loopback and runs both; the demo stops when
# the client exits. The demo serves the data set in demo/*.json.
# Usage: scripts/run.sh            (DEMO_PORT=18080 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
PORT=${DEMO_PORT:-18080}
BUILD=build-demo
DEMO_URL="http://127.0.0.1:${PORT}/api"

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

bash scripts/install_deps.sh

if port_open "$PORT"; then
  echo "run.sh: port $PORT on 127.0.0.1 is already in use (another demo still running?)." >&2
  echo "        Stop that program, or pick another port: DEMO_PORT=18081 scripts/run.sh" >&2
  exit 1
fi

# Every flavour's address points at the demo, so the client reaches it whichever flavour it runs.
cmake -S . -B "$BUILD" -G Ninja -DBUILD_BENCH=OFF \
  -DPLATFORM_PRODUCTION_URL="$DEMO_URL" -DPLATFORM_STAGING_URL="$DEMO_URL" -DPLATFORM_DEVELOP_URL="$DEMO_URL" >/dev/null
rm -f "$BUILD"/src/*_autogen/timestamp "$BUILD"/tests/*_autogen/timestamp
cmake --build "$BUILD" -j "$(nproc)" --target orvalin_client demo_platform

LOG="$ROOT/$BUILD/demo_platform.log"
"$BUILD/tests/demo_platform" --port "$PORT" --data "$ROOT/demo" </dev/null > >(tee "$LOG") 2>&1 &
DEMO_PID=$!
stop_demo() {
  if kill -0 "$DEMO_PID" 2>/dev/null; then
    kill "$DEMO_PID" 2>/dev/null || true
    wait "$DEMO_PID" 2>/dev/null || true
  fi
}
trap stop_demo EXIT
trap 'exit 130' INT TERM

for _ in $(seq 1 100); do
  if ! kill -0 "$DEMO_PID" 2>/dev/null; then
    echo "run.sh: the demo platform did not start; see $LOG" >&2
    exit 1
  fi
  port_open "$PORT" && break
  sleep 0.1
done
if ! port_open "$PORT"; then
  echo "run.sh: the demo platform is not listening on port $PORT after 10 s; see $LOG" >&2
  exit 1
fi

echo
echo "Demo platform: $DEMO_URL"
echo "  SMS code: 123456 (any mobile number; the picture code is the one shown)"
echo "  Forced logout: curl -X POST 'http://127.0.0.1:${PORT}/demo/push?command=1010101'"
echo

CLIENT=("$BUILD/src/orvalin_client")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found; running the client under xvfb-run (nothing will be visible)." >&2
  CLIENT=(xvfb-run -a -s "-screen 0 1334x750x24" "${CLIENT[@]}")
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  # No desktop session: give the client a session bus and an unlocked keyring for its sign-in.
  echo "run.sh: no session bus found; starting one with a keyring for the client." >&2
  CLIENT=(dbus-run-session -- bash -c \
    'echo -n demo | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true; exec "$@"' \
    bash "${CLIENT[@]}")
fi
set +e
"${CLIENT[@]}"
STATUS=$?
set -e
exit $STATUS
