#!/usr/bin/env bash
# Renders the README's screenshots of the desktop program into docs/screenshots/: the main
# window idle and during a run, the settings window's tabs, the Restore window, the update
# window and the about box. Uses a virtual X server (xvfb-run) when there is one, else Qt's
# offscreen platform.
#   VAULTWICK_SCREENSHOT_BUILD_DIR  build folder to use (default build-screens)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VAULTWICK_SCREENSHOT_BUILD_DIR:-build-screens}
out=$(pwd)/docs/screenshots
mkdir -p "$out"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target main_window_test

binary="$build/tests/app/main_window/main_window_test"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export VW_SCREENSHOT_DIR="$out"
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

if command -v xvfb-run >/dev/null; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
    "$binary" --gtest_filter='Screenshots.*'
else
  echo "xvfb-run not found: rendering on Qt's offscreen platform" >&2
  QT_QPA_PLATFORM=offscreen "$binary" --gtest_filter='Screenshots.*'
fi
ls -1 "$out"
