#!/usr/bin/env bash
# Builds the client and runs every test. With SANITIZE=1 the build uses ASan and UBSan.
# Usage: scripts/test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
JOBS=$(nproc)
if [ "${SANITIZE:-0}" = "1" ]; then
  BUILD=build-asan
  EXTRA=(-DENABLE_SANITIZERS=ON -DCMAKE_BUILD_TYPE=Debug -DBUILD_BENCH=OFF)
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  BUILD=build
  EXTRA=()
fi
cmake -S . -B "$BUILD" -G Ninja "${EXTRA[@]}" >/dev/null
# Ninja's automoc step does not notice a Q_OBJECT header that arrived with a merge; make it rescan.
rm -f "$BUILD"/src/*_autogen/timestamp "$BUILD"/tests/*_autogen/timestamp
cmake --build "$BUILD" -j "$JOBS"
# The whole suite runs under one session bus with an unlocked keyring, so the access token
# goes to the real credential store.
exec dbus-run-session -- bash -c '
  echo -n pass | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  ctest --test-dir "$0" --output-on-failure -j "$1" "${@:2}"
' "$BUILD" "$JOBS" "$@"
