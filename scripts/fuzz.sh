#!/usr/bin/env bash
# Builds the fuzz targets with Clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer;
# only the targets and the libraries they use) and runs each one for SECONDS (default 60) from
# its seed corpus in fuzz/corpus/<target>. New inputs found go to <build>/corpus/<target>, so
# the committed seeds stay as they are; an input that crashes, trips a sanitizer or a check,
# leaks or hangs is saved in <build>/artifacts and fails the run.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=${VAULTWICK_FUZZ_BUILD_DIR:-build-fuzz}

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVAULTWICK_FUZZ=ON -DVAULTWICK_GUI=OFF -DVAULTWICK_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
  "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzzers -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzzers/*; do targets+=("$(basename "$binary")"); done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build/artifacts"
failed=()
for target in "${targets[@]}"; do
  seeds=fuzz/corpus/$target
  if [ ! -d "$seeds" ]; then
    echo "fuzz.sh: $target has no seed corpus in $seeds" >&2
    failed+=("$target")
    continue
  fi
  found=$build/corpus/$target
  mkdir -p "$found"
  echo "== $target (${seconds} s)"
  if ! "$build/fuzzers/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$found" "$seeds" \
      2>"$build/$target.log"; then
    tail -n 40 "$build/$target.log" >&2
    failed+=("$target")
  else
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^(INFO|#).*DONE' "$build/$target.log" || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz.sh: failed: ${failed[*]} (inputs in $build/artifacts)" >&2
  exit 1
fi
echo "fuzz.sh: ${#targets[@]} targets ran ${seconds} s each without a finding"
