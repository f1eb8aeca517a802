#!/usr/bin/env bash
# Builds the client and runs every test.
# One build, with AddressSanitizer and UndefinedBehaviorSanitizer, compiles the suite, the client, the demo platform
# and the benchmarks; the suite runs once; every header and source file is then compiled on its own includes, and the
# run command's build (scripts/run.sh: the same sources, optimised, without the sanitizers) is configured and planned.
# Usage: scripts/test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build_env.sh
phase "install missing packages" bash scripts/install_deps.sh
ccache -z >/dev/null 2>&1 || true

BUILD=build
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Line tables are enough for the sanitizers' stack traces and cost far less to compile and link than full
# debug information.
configure_tests() {
  cmake -S . -B "$BUILD" "${CMAKE_COMMON[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" \
    -DENABLE_SANITIZERS=ON -DBUILD_BENCH=ON -DSHARED_LIBS=ON >/dev/null
  rm -f "$BUILD"/src/*_autogen/timestamp "$BUILD"/tests/*_autogen/timestamp
}
phase "configure (sanitizers)" configure_tests
phase "build suite, client, benchmarks" cmake --build "$BUILD" -j "$JOBS"
# The whole suite runs under one session bus with an unlocked keyring, so the access token
# goes to the real credential store.
# A program that fails is run once more: a page test that timed out under a full parallel load is told apart from a
# fault, which fails twice. The first failure stays in the log.
# The programs spend most of their time waiting on the loopback platform and on timers, not on the processor (the
# whole suite takes about 370 processor-seconds), so a machine with few cores still runs four at once.
CTEST_JOBS=${CTEST_JOBS:-$((JOBS > 4 ? JOBS : 4))}
# The keyring is made anew in the build folder for each run: nothing the run command, an earlier run or the user's
# own desktop left in a keyring reaches the suite.
run_suite() {
  rm -rf "$BUILD/keyring"
  bash scripts/with_keyring.sh "$BUILD/keyring" ctest --test-dir "$BUILD" --output-on-failure -j "$CTEST_JOBS" --repeat until-pass:2 "$@"
}
phase "run suite" run_suite "$@"

# The precompiled headers of the build above would hide a file that forgot an include of its own, which a build
# without them (a packager's plain build) then stops on: every header and every source file is compiled here on its
# own includes.
phase "compile each file on its includes" python3 scripts/check_headers.py "$BUILD" -j "$JOBS"
# The run command's build compiles what the build above compiled, with other flags; here it is configured and
# Ninja is asked what it would do, which fails on a missing target or a broken build file without compiling it again.
phase "check the run command" bash scripts/run.sh --dry-run
print_phases
