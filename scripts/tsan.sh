#!/usr/bin/env bash
# Builds with ThreadSanitizer and runs the tests whose code runs on more than one thread. A data
# race or a lock-order inversion fails its test.
#   core: the engine (the two listings of a run), the archive writer (its deflate workers), the
#         log book, the paths' folder making, the update client (its name look-up) and server
#         (a worker per connection). The test command runs these.
#   all (the default): also the desktop program's run and update workers and the host that
#         carries their calls to the window, the update workflow, a run followed by its
#         archive, and the command-line tool's signal watcher.
# Built with Clang, which leaves Qt's inline code unchecked (cmake/tsan_ignore.txt);
# scripts/tsan.supp says what else is left out and why. The window tests that start the
# programs as child processes are left out: this ThreadSanitizer's runtime fails a check of
# its own when Qt starts a process (QProcess clones), before any of our code runs.
# Extra arguments go to ctest.
#   VAULTWICK_TSAN_TESTS=core|all scripts/tsan.sh [-R REGEX ...]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${VAULTWICK_TSAN_BUILD_DIR:-build-tsan}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVAULTWICK_TSAN=ON \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
  "${launcher[@]}" >/dev/null

targets=(
  engine_run_test archive_zip logbook_log_book util_paths
  update_client_test update_server_test
)
case "${VAULTWICK_TSAN_TESTS:-all}" in
  core) ;;
  all)
    targets+=(
      engine_run_start_test schedule_after_backup update_workflow_test cli_tool_test
      main_window_test dialogs_test update_window_test
    )
    ;;
  *)
    echo "tsan.sh: VAULTWICK_TSAN_TESTS is core or all, not ${VAULTWICK_TSAN_TESTS}" >&2
    exit 2
    ;;
esac
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export TSAN_OPTIONS="second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
export QT_QPA_PLATFORM=offscreen
pattern="^($(IFS='|'; echo "${targets[*]}"))\\."
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -R "$pattern" \
  -E '^main_window_test\.(SecondInstanceTest|UserLocales/DateExchangeTest)\.' "$@"
