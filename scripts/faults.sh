#!/usr/bin/env bash
# The fault campaign: real vaultwick-cli runs (synchronized or not, keeping versions or not,
# archiving, restore) with one file-system call failing (every kind of call, EIO, ENOSPC,
# EACCES, EROFS, EINTR) or the process killed after its N-th call; after each case the safety
# invariants are checked and a clean run must converge. See docs/testing-failures.md.
#
#   bash scripts/faults.sh [SECONDS]    # default 900: the full sweep as far as it gets
#
# Builds a release vaultwick-cli without sanitizers in build-faults (their runtime and an
# LD_PRELOAD injector do not mix) and the injector tools/faults/fault_shim.c. The cases are
# planned from a seed (VAULTWICK_FAULTS_SEED, default 25) and run on VAULTWICK_FAULTS_JOBS
# workers (default 2) until SECONDS are spent (the figures count the whole run). Exits 1 when an invariant was violated.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-900}
build=${VAULTWICK_FAULTS_BUILD_DIR:-build-faults}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAULTWICK_GUI=OFF \
  -DVAULTWICK_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" -t vaultwick-cli >/dev/null
cc -shared -fPIC -O2 -Wall -Wextra -Werror -o "$build/fault_shim.so" tools/faults/fault_shim.c -ldl

# The sandboxes are restored before every case: in memory when /dev/shm is there.
work=$build/campaign
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  work=$(mktemp -d /dev/shm/vaultwick-faults.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
python3 tools/faults/campaign.py --cli "$build/src/cli/vaultwick-cli" \
  --shim "$PWD/$build/fault_shim.so" --work "$work" --seconds "$seconds" \
  --jobs "${VAULTWICK_FAULTS_JOBS:-2}" --seed "${VAULTWICK_FAULTS_SEED:-25}"
