#!/usr/bin/env bash
# Responsiveness of the desktop program during a run over many files (inventory included):
# the window's event loop must answer within 100 ms, and Abort must end the run within
# 0.5 s. Run by hand:  bash bench/gui/run.sh [FILES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
files=${1:-100000}
build=${BENCH_BUILD_DIR:-$repo/build-bench-gui}

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target gui_bench >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/gui_bench" "$files"
