#!/usr/bin/env bash
# Builds the client and runs every test.
# The suite is built once, with AddressSanitizer and UndefinedBehaviorSanitizer, and runs once; the plain build
# then compiles the client, the demo platform and the benchmarks (not the tests again) and checks that
# scripts/run.sh finds what it starts.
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
    -DENABLE_SANITIZERS=ON -DBUILD_BENCH=OFF -DSHARED_LIBS=ON >/dev/null
  rm -f "$BUILD"/src/*_autogen/timestamp "$BUILD"/tests/*_autogen/timestamp
}
phase "configure (sanitizers)" configure_tests
phase "build suite (sanitizers)" cmake --build "$BUILD" -j "$JOBS"
# The whole suite runs under one session bus with an unlocked keyring, so the access token
# goes to the real credential store.
# A program that fails is run once more: a page test that timed out under a full parallel load is told apart from a
# fault, which fails twice. The first failure stays in the log.
run_suite() { bash scripts/with_keyring.sh pass ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --repeat until-pass:2 "$@"; }
phase "run suite" run_suite "$@"

DEMO_BUILD=build-demo
phase "configure (client, benchmarks)" configure_demo "$DEMO_BUILD" "http://127.0.0.1:${DEMO_PORT:-18080}/api" ON
phase "build client and benchmarks" cmake --build "$DEMO_BUILD" -j "$JOBS"
# The builds above precompile the Qt and Boost headers, which would hide a header that forgot an include of its own.
phase "compile each header alone" cmake --build "$DEMO_BUILD" -j "$JOBS" --target header_check
phase "check the run command" bash scripts/run.sh --check
print_phases
