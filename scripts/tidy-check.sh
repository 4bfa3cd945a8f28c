#!/usr/bin/env bash
# Fails when clang-tidy (.clang-tidy: naming, bugprone-*, performance-*, a few readability-*)
# finds something in the sources of src/ and tools/ (with VAULTWICK_TIDY_TESTS=1 also tests/,
# which doubles the time), and prints what it found. It reads the compile database of a
# configured build (default build-asan, as scripts/test.sh makes it), so it checks exactly the
# sources that build, with their flags; one clang-tidy per core.
# Usage: scripts/tidy-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=${1:-${VAULTWICK_TEST_BUILD_DIR:-build-asan}}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy-check.sh: no $build/compile_commands.json; configure the build first (scripts/test.sh)" >&2
  exit 1
fi

# The project's own files only: the build's generated sources (Qt's moc) are left out.
folders="src|tools"
[ "${VAULTWICK_TIDY_TESTS:-0}" = 1 ] && folders="$folders|tests"
ours="^$root/($folders)/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p "$build" -j "$(nproc)" -header-filter="$ours" "$ours" >"$log" 2>&1 ||
  status=$?
files=$(grep -c -E "^[^ ]*clang-tidy[^ ]* " "$log" || true)
if [ "$status" -ne 0 ]; then
  # The diagnostics with their source lines; the tool's own chatter left out.
  grep -v -E "^[^ ]*clang-tidy[^ ]* |^[0-9]+ warnings? (generated|treated as errors)|^Suppressed " \
    "$log" >&2 || true
  echo "tidy-check.sh: clang-tidy found the problems above ($files files checked)" >&2
  exit 1
fi
echo "tidy-check.sh: $files files pass clang-tidy"
