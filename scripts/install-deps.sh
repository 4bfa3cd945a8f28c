#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Only missing packages are installed, so a second call is quick.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  lld  # links the test builds in a third of the time
  libgtest-dev libgmock-dev
  clang libclang-rt-dev  # the fuzz targets (libFuzzer) and the ThreadSanitizer build
  clang-format  # the test command checks the layout of every C++ source
  clang-tidy  # and checks the sources with .clang-tidy (run-clang-tidy)
  libzip-dev libsodium-dev libcap-dev
  zlib1g-dev zip unzip minisign rsync time libglib2.0-bin xvfb xauth
  locales  # the locale sources the tests compile German and US English locales from
  # the Debian packages and their checks: dpkg-shlibdeps, lintian, groff, systemd-analyze
  dpkg-dev file lintian groff-base systemd
)
if [ "${VAULTWICK_WITH_GUI:-1}" = 1 ]; then
  packages+=(qt6-base-dev qt6-svg-dev libgl-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
