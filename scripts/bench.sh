#!/usr/bin/env bash
# Builds the benchmarks in a release configuration (never the sanitized test build) and runs them;
# each prints its figures beside their goals. decode and startup report the best of RUNS runs (the machine is
# shared, and a start-up's time is what the machine lets it have); the benchmarks that judge the UI thread's
# longest stretch or a verdict judge their worst run, since one long stretch is what a user meets.
#
#   scripts/bench.sh [decode|startup|list|gallery|pictures|picture_worker ...]   (default: decode startup)
#   RUNS=7 scripts/bench.sh decode
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build_env.sh
BUILD=${BUILD:-build-rel}
RUNS=${RUNS:-5}
benches=("$@")
[ ${#benches[@]} -eq 0 ] && benches=(decode startup)

cmake -S . -B "$BUILD" "${CMAKE_COMMON[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENABLE_SANITIZERS=OFF \
  -DBUILD_TESTING=OFF -DBUILD_BENCH=ON >/dev/null
targets=()
for b in "${benches[@]}"; do targets+=("bench_${b/gallery/widgets_gallery}"); done
# BUILD_WRAPPER runs the build under a command of the machine's own (a shared machine's build-slot lock, say).
build() { ${BUILD_WRAPPER:-} "$@"; }
build cmake --build "$BUILD" -j"${BENCH_JOBS:-4}" --target "${targets[@]}"

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for t in "${targets[@]}"; do
  echo "== $t"
  case $t in
    bench_decode | bench_startup) "$BUILD/bench/$t" "$RUNS" 2>&1 | grep -v '^arguments' ;;
    *) "$BUILD/bench/$t" ;;
  esac
  echo
done
