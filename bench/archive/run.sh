#!/usr/bin/env bash
# Archive benchmark: our archive writer against `zip -r -q -6` on the same tree, same run.
# Targets: time <= 1.0x zip, size <= 1.02x zip's, an update with nothing changed <= 0.1x
# the first run. Run by hand:  bash bench/archive/run.sh [MEGABYTES] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
megabytes=${1:-200}
rounds=${2:-3}
build=${BENCH_BUILD_DIR:-$repo/build-bench-archive}

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target archive_bench >/dev/null
bench=$build/archive_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/vw-archive-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$here/make_tree.py" "$work/tree" "$megabytes"
cat $(find "$work/tree" -type f) >/dev/null  # both tools start from a warm cache

now() { date +%s.%N; }
smaller() { if [[ -z $2 ]] || (( $(echo "$1 < $2" | bc) )); then echo "$1"; else echo "$2"; fi; }
best_zip=; best_ours=; zip_size=; ours_size=
for round in $(seq "$rounds"); do
  rm -f "$work/zip.zip" "$work/ours.zip"
  start=$(now)
  (cd "$work/tree" && zip -r -q -6 "$work/zip.zip" .)
  zip_time=$(echo "$(now) - $start" | bc)
  read -r ours_time ours_size < <("$bench" "$work/ours.zip" "$work/tree")
  zip_size=$(stat -c %s "$work/zip.zip")
  echo "round $round: zip ${zip_time}s, ours ${ours_time}s"
  best_zip=$(smaller "$zip_time" "$best_zip")
  best_ours=$(smaller "$ours_time" "$best_ours")
done

read -r update_time _ < <("$bench" "$work/ours.zip" "$work/tree")
unzip -tq "$work/ours.zip" >/dev/null
# For the record: the same writer with one deflating worker.
read -r single_time _ < <("$bench" "$work/single.zip" "$work/tree" 1)

ratio() { echo "scale=3; $1 / $2" | bc; }
time_ratio=$(ratio "$best_ours" "$best_zip")
size_ratio=$(ratio "$ours_size" "$zip_size")
update_ratio=$(ratio "$update_time" "$best_ours")
verdict() { (( $(echo "$1 <= $2" | bc) )) && echo ok || echo MISSED; }
echo "tree: ${megabytes} MB, $(nproc) cores, best of $rounds rounds"
echo "time:   ours ${best_ours}s / zip ${best_zip}s = ${time_ratio}x  (target <= 1.0: $(verdict "$time_ratio" 1.0))"
echo "size:   ours ${ours_size} / zip ${zip_size} = ${size_ratio}x  (target <= 1.02: $(verdict "$size_ratio" 1.02))"
echo "        (one deflating worker: ${single_time}s = $(ratio "$single_time" "$best_zip")x zip)"
echo "update: nothing changed ${update_time}s = ${update_ratio}x the first run  (target <= 0.1: $(verdict "$update_ratio" 0.1))"
