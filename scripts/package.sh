#!/usr/bin/env bash
# Builds the Debian packages from a release build: out/vaultwick_<version>_<arch>.deb and
# out/vaultwick-update-server_<version>_<arch>.deb. Arguments go to cmake, for example the
# publisher's key (docs/packaging.md):
#   bash scripts/package.sh -DVAULTWICK_UPDATE_PUBLIC_KEY=RWT... -DVAULTWICK_UPDATE_HOST=...
#   VAULTWICK_PACKAGE_BUILD_DIR  build folder (default build-package)
#   VAULTWICK_PACKAGE_OUT_DIR    where the packages go (default out)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${VAULTWICK_PACKAGE_BUILD_DIR:-build-package}
out=${VAULTWICK_PACKAGE_OUT_DIR:-out}

# Debian's hardening flags; cmake reads them when the folder is first set up (it has no
# CPPFLAGS of its own, so those go with the compiler flags).
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVAULTWICK_TESTS=OFF "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"

if ! grep -q '^VAULTWICK_UPDATE_PUBLIC_KEY:STRING=.' "$build/CMakeCache.txt"; then
  echo "warning: built without -DVAULTWICK_UPDATE_PUBLIC_KEY; the packaged program refuses" \
    "every downloaded update (docs/packaging.md)" >&2
fi

mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$(pwd)/$out/cpack" >/dev/null
mv "$out"/cpack/*.deb "$out"/
rm -rf "$out/cpack"
ls -1 "$out"/*.deb
