#!/usr/bin/env bash
# Fails when a tracked C++ source does not follow .clang-format, and names the lines.
# With --fix it lays out every tracked source instead (`cmake --build build-asan -t format` runs
# that); one file: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  # An exported source tree (no .git): the same folders, build folders left out.
  mapfile -t files < <(find src tests fuzz bench tools -name '*.cpp' -o -name '*.h' | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "format-check.sh: no C++ sources found" >&2
  exit 1
fi

if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  echo "format-check.sh: ${#files[@]} files laid out with .clang-format"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "format-check.sh: the files above do not follow .clang-format (--fix lays them out)" >&2
  exit 1
fi
echo "format-check.sh: ${#files[@]} files follow .clang-format"
