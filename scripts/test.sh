#!/usr/bin/env bash
# Builds the client and runs every test.
# One build, with AddressSanitizer and UndefinedBehaviorSanitizer, compiles the suite, the client, the demo platform,
# the benchmarks and the fuzz targets (the picture decoder, news bodies); the suite runs once, the two fuzz targets a
# minute side by side; every header and source file is compiled on its own includes, and the run command's build
# (scripts/run.sh: the same sources, optimised, without the sanitizers) is configured and planned.
# The suite's programs mostly wait (on the loopback platform, on timers): while they run, the client, the demo and the
# benchmarks are built and each file is compiled on its own includes, at the idle priority, on what the suite leaves
# of the processors.
# Usage: scripts/test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build_env.sh
phase "install missing packages" bash scripts/install_deps.sh
ccache -z >/dev/null 2>&1 || true

BUILD=build
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The sanitizers' reports and libFuzzer's lines of new code name functions, files and lines through the symbolizer of
# the compiler's own version (install_deps.sh), named by its path: without it they print bare addresses.
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-16/bin/llvm-symbolizer}
# Line tables are enough for the sanitizers' stack traces and cost far less to compile and link than full
# debug information.
configure_tests() {
  cmake -S . -B "$BUILD" "${CMAKE_COMMON[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" \
    -DENABLE_SANITIZERS=ON -DBUILD_BENCH=ON -DBUILD_FUZZ=ON -DSHARED_LIBS=ON >/dev/null
  rm -f "$BUILD"/src/*_autogen/timestamp "$BUILD"/tests/*_autogen/timestamp
}
phase "configure (sanitizers)" configure_tests
# First what the suite and the fuzz runs need: the test programs, the screen-reader harness, the fuzz targets.
suite_targets() {
  ninja -C "$BUILD" -t targets all | sed -n 's/^\(tst_[A-Za-z0-9_]*\|a11y_harness\|fuzz_[A-Za-z0-9_]*\): phony$/\1/p'
}
build_suite() {
  local targets
  targets=$(suite_targets)
  [ -n "$targets" ] || { echo "test.sh: no test programs in $BUILD" >&2; return 1; }
  # shellcheck disable=SC2086
  cmake --build "$BUILD" -j "$JOBS" --target $targets
}
phase "build suite and fuzz targets" build_suite

# Beside the suite and the fuzzing, at the idle priority (the scheduler gives it only what they leave), in a process
# group of its own that ends with this script: the rest of the build (the client, the demo platform, the benchmarks),
# the check's self-test (files written to forget an include must fail it), and every header and source file compiled
# on its own includes, without the build's precompiled headers, which would hide a file that forgot an include of its
# own: a build without them (a packager's plain build) then stops on it (scripts/check_headers.py; what each file
# cost it is in $BUILD/check_headers_costs.tsv). Most sources are not compiled again: the build gave each a
# precompiled header of only what it reads, which hides nothing (pch_tiers in CMakeLists.txt). Each step's wall time goes to the phase table.
BESIDE_LOG=$BUILD/beside_suite.log
BESIDE_PHASES=$BUILD/beside_suite.phases
beside_suite() {
  local step_start
  step() {
    step_start=$SECONDS
    "${@:2}" || return $?
    printf '%-34s %5d s\n' "$1" $((SECONDS - step_start)) >>"$BESIDE_PHASES"
  }
  step "  beside: client, demo, benchmarks" cmake --build "$BUILD" -j "$JOBS" &&
    step "  beside: the check's self-test" python3 scripts/check_headers.py "$BUILD" --self-test -j "$JOBS" &&
    step "  beside: files on their includes" python3 scripts/check_headers.py "$BUILD" -j "$JOBS" \
      --report "$BUILD/check_headers_costs.tsv"
}
BESIDE_PID=''
start_beside_suite() {
  rm -f "$BESIDE_PHASES"
  # Job control gives the work its own process group, which stop_beside_suite ends as a whole.
  set -m
  (
    chrt --idle -p 0 "$BASHPID" >/dev/null 2>&1 || renice -n 19 -p "$BASHPID" >/dev/null
    beside_suite
  ) >"$BESIDE_LOG" 2>&1 </dev/null &
  BESIDE_PID=$!
  set +m
}
stop_beside_suite() {
  if [ -n "$BESIDE_PID" ]; then kill -- "-$BESIDE_PID" 2>/dev/null || true; fi
}
trap stop_beside_suite EXIT
wait_beside_suite() {
  local status=0
  wait "$BESIDE_PID" || status=$?
  BESIDE_PID=''
  cat "$BESIDE_LOG"
  [ "$status" = 0 ] || echo "test.sh: what ran beside the suite failed (log above: $BESIDE_LOG)" >&2
  return "$status"
}
start_beside_suite
# The whole suite runs under one session bus with an unlocked keyring, so the access token
# goes to the real credential store.
# A program that fails is run once more: a page test that timed out under a full parallel load is told apart from a
# fault, which fails twice. The first failure stays in the log.
# The programs spend much of their time waiting on the loopback platform and on timers, not on the processor (the
# whole suite took about 1,300 processor-seconds in 1,000 s on two cores of a busy machine), so a machine with few
# cores still runs four at once.
CTEST_JOBS=${CTEST_JOBS:-$((JOBS > 4 ? JOBS : 4))}
# The keyring is made anew in the build folder for each run: nothing the run command, an earlier run or the user's
# own desktop left in a keyring reaches the suite.
run_suite() {
  rm -rf "$BUILD/keyring"
  bash scripts/with_keyring.sh "$BUILD/keyring" ctest --test-dir "$BUILD" --output-on-failure -j "$CTEST_JOBS" --repeat until-pass:2 "$@"
}
phase "run suite" run_suite "$@"

# The picture decoder under libFuzzer for a minute, from seeds written anew (every kind of picture it decodes and
# the hostile ones it bounds). A picture that makes one allocation above 256 MB (libjpeg's limit is 240 MiB,
# a 40-megapixel image 160 MB), grows the process past 2 GB (the sanitizers' own share included) or takes more than
# 10 s (the budget stops a decode at its counted work, about four seconds of one core) is a finding, and fails the
# run with the input that did it.
fuzz_pictures() {
  local dir="$BUILD/fuzz/run"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/found"
  "$BUILD/fuzz/fuzz_picture_seeds" "$dir/corpus"
  (cd "$dir/found" && ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=64" "../../fuzz_picture_decode" \
    -max_total_time="${FUZZ_SECONDS:-60}" -max_len=100000 -malloc_limit_mb=256 -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 ../corpus)
}

# News bodies under libFuzzer for a minute (fuzz/fuzz_news_body.cpp): programs that expand to HTML, from seeds written
# anew (the shapes that cost Qt's import and layout most, and an article at the length bound) and a dictionary of
# every element, attribute, style property and extreme value. A body that takes one step (set, made narrow, made
# wide) past its bound of the UI thread's processor time, crashes or trips a sanitizer is a finding, kept in
# build/fuzz/news/found. NEWS_BODY_FUZZ_ENFORCE=1 fails the run on a finding; at 0 the finding is reported and the
# run goes on. libFuzzer's own leak check is off, as the sanitizers' is: Qt's caches grow as bodies come, and the check
# would run every such input twice.
NEWS_BODY_FUZZ_ENFORCE=${NEWS_BODY_FUZZ_ENFORCE:-1}
fuzz_news_bodies() {
  local dir="$BUILD/fuzz/news"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/found"
  "$BUILD/fuzz/fuzz_news_seeds" "$dir/corpus" "$dir/news_body.dict"
  local status=0
  (cd "$dir/found" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=64" \
    "../../fuzz_news_body" -dict=../news_body.dict -max_total_time="${FUZZ_SECONDS:-60}" -max_len=4096 \
    -rss_limit_mb=2048 -timeout=120 -detect_leaks=0 -print_final_stats=1 ../corpus) || status=$?
  if [ "$status" -ne 0 ] && [ "$NEWS_BODY_FUZZ_ENFORCE" != 1 ]; then
    echo "news body fuzzing found a body past its bound (kept in $dir/found); not failing the run" \
      "(NEWS_BODY_FUZZ_ENFORCE=$NEWS_BODY_FUZZ_ENFORCE)"
    return 0
  fi
  return "$status"
}

# The two fuzz targets run side by side, each on a core of its own (one process each; the news body's bound is of its
# UI thread's processor time, which the other does not take), their consoles shown one after the other.
fuzz_both() {
  local status=0 pictures news
  # Without a desktop session nothing gives the targets a runtime folder, and Qt says so on the console: they get a
  # private one (only its owner may enter, as Qt requires).
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$PWD/$BUILD/fuzz/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
  fi
  fuzz_pictures >"$BUILD/fuzz/pictures.log" 2>&1 &
  pictures=$!
  fuzz_news_bodies >"$BUILD/fuzz/news.log" 2>&1 &
  news=$!
  wait "$pictures" || status=$?
  echo "== the picture decoder"
  cat "$BUILD/fuzz/pictures.log"
  wait "$news" || status=$?
  echo "== the news body"
  cat "$BUILD/fuzz/news.log"
  return "$status"
}
# The fuzzing waits for the work beside the suite: the news body's verdict is of its UI thread's processor time,
# which a compiler on the other half of the same core stretches by half and more.
phase "wait for the work beside the suite" wait_beside_suite
mapfile -t -O "${#PHASES[@]}" PHASES <"$BESIDE_PHASES"
phase "fuzz picture decoder, news body" fuzz_both
# The run command's build compiles what the build above compiled, with other flags; here it is configured and
# Ninja is asked what it would do, which fails on a missing target or a broken build file without compiling it again.
phase "check the run command" bash scripts/run.sh --dry-run
PHASES+=("$(printf '%-34s %5d s' "whole run" "$SECONDS")")
print_phases
