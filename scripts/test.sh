#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, compiler warnings as
# errors, and runs every test. Any sanitizer report aborts its test, so the run fails. Then
# every fuzz target runs for a few seconds from its seed corpus (VAULTWICK_FUZZ_SECONDS,
# default 5; 0 leaves the fuzzing out), then the fault campaign fails file-system calls and kills
# real runs of vaultwick-cli for a bounded time (VAULTWICK_FAULTS_SECONDS, default 150; 0 leaves
# it out; docs/testing-failures.md), and the tests of threaded code outside the desktop
# program run under ThreadSanitizer (VAULTWICK_TSAN_TESTS, default core; all adds the rest,
# the window tests among them, which cost minutes more to build; none leaves it out). Sources
# that do not follow .clang-format, or in which clang-tidy finds something (.clang-tidy,
# scripts/tidy-check.sh, on this build's compile database), fail the run too, after the tests,
# so one run shows all three.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
format=0
bash scripts/format-check.sh || format=$?

build=${VAULTWICK_TEST_BUILD_DIR:-build-asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVAULTWICK_SANITIZE=ON \
  -DVAULTWICK_WERROR=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld >/dev/null
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"

fuzz_seconds=${VAULTWICK_FUZZ_SECONDS:-5}
if [ "$fuzz_seconds" != 0 ]; then
  bash scripts/fuzz.sh "$fuzz_seconds"
fi

faults_seconds=${VAULTWICK_FAULTS_SECONDS:-150}
if [ "$faults_seconds" != 0 ]; then
  bash scripts/faults.sh "$faults_seconds"
fi

tsan_tests=${VAULTWICK_TSAN_TESTS:-core}
if [ "$tsan_tests" != none ]; then
  VAULTWICK_TSAN_TESTS=$tsan_tests bash scripts/tsan.sh
fi

tidy=0
bash scripts/tidy-check.sh "$build" || tidy=$?

[ "$format" -eq 0 ] && [ "$tidy" -eq 0 ]
