#!/usr/bin/env bash
# Builds Vaultwick (release) and starts the desktop program. Without a display it starts the
# headless tool instead; arguments are passed on to it (default: list the backup items).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAULTWICK_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"

if [ -x build/src/app/vaultwick ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/src/app/vaultwick
fi
[ $# -eq 0 ] && set -- list
exec build/src/cli/vaultwick-cli "$@"
