#!/usr/bin/env bash
# Builds the client and runs every test.
# One build, with AddressSanitizer and UndefinedBehaviorSanitizer, compiles the suite, the client, the demo platform,
# the benchmarks and the fuzz targets (the picture decoder, news bodies); the suite runs once, each fuzz target a
# minute; every header
# and source file is then compiled on its own includes, and the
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
    -DENABLE_SANITIZERS=ON -DBUILD_BENCH=ON -DBUILD_FUZZ=ON -DSHARED_LIBS=ON >/dev/null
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

# The picture decoder under libFuzzer for a minute, from seeds written anew (every kind of picture it decodes and
# the hostile ones it was mended for). A picture that makes one allocation above 256 MB (libjpeg's limit is 240 MiB,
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
phase "fuzz the picture decoder" fuzz_pictures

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
phase "fuzz the news body" fuzz_news_bodies

# The precompiled headers of the build above would hide a file that forgot an include of its own, which a build
# without them (a packager's plain build) then stops on: every header and every source file is compiled here on its
# own includes.
phase "compile each file on its includes" python3 scripts/check_headers.py "$BUILD" -j "$JOBS"
# The run command's build compiles what the build above compiled, with other flags; here it is configured and
# Ninja is asked what it would do, which fails on a missing target or a broken build file without compiling it again.
phase "check the run command" bash scripts/run.sh --dry-run
print_phases
