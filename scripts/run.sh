#!/usr/bin/env bash
# Builds the client against a local demo platform on loopback and runs both; the demo stops when
# the client exits. The demo serves the data set in demo/*.json.
# Usage: scripts/run.sh            (DEMO_PORT=18080 by default)
#        scripts/run.sh --check    builds, then only checks that the client and the demo are where this
#                                  script starts them (no window, no demo)
#        scripts/run.sh --dry-run  configures, asks Ninja what it would build and checks the addresses, but
#                                  compiles nothing (CI: the tests' build has compiled the same sources)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
PORT=${DEMO_PORT:-18080}
BUILD=build-demo
DEMO_URL="http://127.0.0.1:${PORT}/api"
CLIENT_BIN="$BUILD/orvalin_client"
DEMO_BIN="$BUILD/tests/demo_platform"
CHECK=0
DRY_RUN=0
[ "${1:-}" = "--check" ] && CHECK=1
[ "${1:-}" = "--dry-run" ] && CHECK=1 && DRY_RUN=1

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

source scripts/build_env.sh
bash scripts/install_deps.sh

if [ "$CHECK" = 0 ] && port_open "$PORT"; then
  echo "run.sh: port $PORT on 127.0.0.1 is already in use (another demo still running?)." >&2
  echo "        Stop that program, or pick another port: DEMO_PORT=18081 scripts/run.sh" >&2
  exit 1
fi

# Every flavour's address points at the demo, so the client reaches it whichever flavour it runs.
configure_demo "$BUILD" "$DEMO_URL" "$(grep -q 'BUILD_BENCH:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null && echo ON || echo OFF)"
if [ "$DRY_RUN" = 1 ]; then
  # Ninja's dry run prints what it would do and fails when a target or an input is missing.
  cmake --build "$BUILD" --target orvalin_client demo_platform -- -n >/dev/null
else
  cmake --build "$BUILD" -j "$JOBS" --target orvalin_client demo_platform
  for bin in "$CLIENT_BIN" "$DEMO_BIN"; do
    if [ ! -x "$bin" ]; then
      echo "run.sh: the build did not produce $bin, which this script starts." >&2
      exit 1
    fi
  done
fi
# "软件下载" and "立即更新" lead to the demo's own download page, not to the production site.
DOWNLOAD_URL=$(sed -n 's/^PLATFORM_DOWNLOAD_URL:STRING=//p' "$BUILD/CMakeCache.txt")
if [ "$DOWNLOAD_URL" != "$(demo_download_url "$DEMO_URL")" ]; then
  echo "run.sh: the client's download page is '$DOWNLOAD_URL', not the demo's $(demo_download_url "$DEMO_URL")." >&2
  exit 1
fi
if [ "$DRY_RUN" = 1 ]; then
  echo "run.sh: the build of $CLIENT_BIN and $DEMO_BIN is configured."
  exit 0
fi
if [ "$CHECK" = 1 ]; then
  echo "run.sh: $CLIENT_BIN and $DEMO_BIN are built."
  exit 0
fi

# Without a desktop session nothing gives the two programs a runtime folder, and Qt says so on the console at
# start: they get a private one (only its owner may enter, as Qt requires) in the build folder.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$ROOT/$BUILD/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi

LOG="$ROOT/$BUILD/demo_platform.log"
"$DEMO_BIN" --port "$PORT" --data "$ROOT/demo" </dev/null > >(tee "$LOG") 2>&1 &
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

# The demo's own banner, on the console above, says where it listens, how to sign in, how to force a logout and
# where its download page is.

CLIENT=("$CLIENT_BIN")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found; running the client under xvfb-run (nothing will be visible)." >&2
  CLIENT=(xvfb-run -a -s "-screen 0 1334x750x24" "${CLIENT[@]}")
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  # No desktop session: give the client a session bus and an unlocked keyring of its own for its sign-in, kept in
  # the build folder from run to run (the quiet sign-in on restart finds its token there).
  echo "run.sh: no session bus found; starting one with a keyring for the client ($BUILD/keyring)." >&2
  CLIENT=(bash scripts/with_keyring.sh "$ROOT/$BUILD/keyring" "${CLIENT[@]}")
fi
set +e
"${CLIENT[@]}"
STATUS=$?
set -e
exit $STATUS
