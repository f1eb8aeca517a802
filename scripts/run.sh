#!/usr/bin/env bash
# Builds the client and starts it. Without a display it runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build -G Ninja -DBUILD_TESTING=OFF >/dev/null
rm -f build/src/*_autogen/timestamp
cmake --build build -j "$(nproc)" --target orvalin_client
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running under Xvfb."
  exec xvfb-run -a -s "-screen 0 1334x750x24" build/orvalin_client
fi
exec build/orvalin_client
