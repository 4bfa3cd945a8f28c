#!/usr/bin/env bash
# Builds Vaultwick for Windows with the mingw-w64 cross compiler (the core, vaultwick-cli.exe,
# the update server, the desktop program vaultwick.exe and the installer) and runs the tests
# under wine64 through CTest (arguments go to ctest).
#
# The desktop program needs Qt for Windows, built from Debian's qt6-base source package by
# scripts/windows-qt.sh into the cache below (about 70 CPU-minutes once, reused while its key is
# unchanged); VAULTWICK_WINDOWS_GUI=0 leaves Qt and the desktop program out.
#
# The libraries it links (libsodium, libzip, GoogleTest) are built from Debian's source packages,
# fetched through a private apt configuration made from the machine's own Debian source list, so
# the system's apt set-up is left alone. They are built once into a cache folder keyed by their
# versions, the compiler's and the build recipe (scripts/windows-deps.sh), and reused while those
# stay the same. The cache lives in ${XDG_CACHE_HOME:-~/.cache}/vaultwick-windows unless
# VAULTWICK_WINDOWS_CACHE names another folder; the build in build-windows (or
# VAULTWICK_WINDOWS_BUILD_DIR), with its own wine prefix inside.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=$(realpath -m "${VAULTWICK_WINDOWS_BUILD_DIR:-build-windows}")
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=$(realpath -m "${VAULTWICK_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$home/.cache}/vaultwick-windows}")
jobs=${VAULTWICK_WINDOWS_JOBS:-2}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
source_packages=(libsodium libzip googletest)

# --- Debian packages -------------------------------------------------------------------------
packages=(
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev  # the cross compiler (POSIX threads) and zlib
  wine64                                          # runs the Windows tests
  nsis                                            # makes VaultwickInstall.exe
  qt6-base-dev qt6-base-dev-tools perl  # the host Qt (moc, rcc, uic) of the Windows Qt build
  cmake ninja-build make dpkg-dev xz-utils  # builds, and unpacks source packages
  autoconf automake libtool                 # libsodium's configure script
  ca-certificates util-linux coreutils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- Debian source packages through a private apt configuration ------------------------------
mkdir -p "$cache"
exec {lock}>"$cache/.lock"
flock "$lock"  # one build of the libraries at a time per cache folder

apt_dir=$cache/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"

# deb-src entries with the URIs, suites, components and key of the machine's own deb entries.
deb_src_from_deb822() {
  awk '
    function flush() {
      if (is_deb && enabled && uris != "") {
        print "Types: deb-src"; print uris; print suites; print components
        if (signed != "") print signed
        print ""
      }
      is_deb = 0; enabled = 1; uris = suites = components = signed = ""; field = ""
    }
    BEGIN { flush() }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { if (field == "signed-by") signed = signed "\n" $0; next }
    {
      name = tolower(substr($0, 1, index($0, ":") - 1)); field = name
      value = substr($0, index($0, ":") + 1)
      if (name == "types") { n = split(value, t, /[ \t]+/); for (i = 1; i <= n; i++) if (t[i] == "deb") is_deb = 1 }
      else if (name == "enabled") { if (value ~ /[Nn]o/) enabled = 0 }
      else if (name == "uris") uris = $0
      else if (name == "suites") suites = $0
      else if (name == "components") components = $0
      else if (name == "signed-by") signed = $0
    }
    END { flush() }
  ' "$1"
}
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  deb_src_from_deb822 /etc/apt/sources.list.d/debian.sources >"$apt_dir/sources.list.d/source.sources"
  rm -f "$apt_dir/sources.list.d/source.list"
elif [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[ \t]*deb[ \t]/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list.d/source.list"
  rm -f "$apt_dir/sources.list.d/source.sources"
fi
if ! grep -qs . "$apt_dir"/sources.list.d/source.*; then
  echo "windows.sh: no Debian package source found in /etc/apt to fetch the libraries' sources from" >&2
  exit 1
fi
apt_options=(
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d" -o Dir::Etc::SourceList=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root
)
echo "windows.sh: reading Debian's source package lists"
apt-get "${apt_options[@]}" -qq update

# The .dsc names carry the versions that key the cache.
mapfile -t dscs < <(apt-get "${apt_options[@]}" source --only-source --print-uris \
  "${source_packages[@]}" | awk '$2 ~ /\.dsc$/ { print $2 }' | sort)
if [ ${#dscs[@]} -ne ${#source_packages[@]} ]; then
  echo "windows.sh: could not find the source packages ${source_packages[*]}" >&2
  exit 1
fi
key=$(
  {
    printf '%s\n' "${dscs[@]}"
    dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
      libz-mingw-w64-dev
    sha256sum scripts/windows-deps.sh cmake/toolchain-mingw64.cmake | cut -d' ' -f1
  } | sha256sum | cut -c1-16
)
deps=$cache/deps-$key

# --- The libraries, built once per key -------------------------------------------------------
if [ ! -f "$deps/.complete" ]; then
  echo "windows.sh: building the libraries for Windows (${dscs[*]}) into $deps"
  work=$cache/work-$key
  rm -rf "$work" "$deps"
  mkdir -p "$work"
  (
    cd "$work"
    apt-get "${apt_options[@]}" -qq source --only-source --download-only "${source_packages[@]}"
    for dsc in *.dsc; do
      dpkg-source --no-copy -x "$dsc" >/dev/null 2>dpkg-source.log || {
        cat dpkg-source.log >&2
        exit 1
      }
    done
  )
  bash scripts/windows-deps.sh "$work" "$deps"
  touch "$deps/.complete"
  # Sources, and libraries of other keys, are no longer used.
  find "$cache" -maxdepth 1 \( -name 'deps-*' -o -name 'work-*' \) ! -name "deps-$key" \
    -exec rm -rf {} +
else
  echo "windows.sh: reusing the libraries in $deps"
fi

# --- Qt for Windows, built once per key (VAULTWICK_WINDOWS_GUI=0 leaves the desktop program out)
qt=""
if [ "${VAULTWICK_WINDOWS_GUI:-1}" = 1 ]; then
  qt=$(VAULTWICK_WINDOWS_JOBS=$jobs bash scripts/windows-qt.sh "$cache" "${apt_options[@]}" | tail -n 1)
fi
flock -u "$lock"

# --- Vaultwick for Windows -------------------------------------------------------------------
if [ -n "$qt" ]; then
  # Qt's build tools run on Linux: the host Qt supplies them.
  gui_options=(-DVAULTWICK_GUI=ON -DCMAKE_FIND_ROOT_PATH="$deps;$qt" -DCMAKE_PREFIX_PATH="$qt"
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
else
  gui_options=(-DVAULTWICK_GUI=OFF -DCMAKE_FIND_ROOT_PATH="$deps")
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVAULTWICK_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" "${gui_options[@]}" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >/dev/null
cmake --build "$build" -j "$jobs"

# --- The tests under wine64 ------------------------------------------------------------------
# A private prefix, no display, no Mono or Gecko installer prompts, no debug chatter.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# The server and the prefix's services start here, detached from any terminal: started by the
# first test instead, they would hold CTest's output pipe open and CTest would wait for them.
mkdir -p "$WINEPREFIX"
setsid "$wineserver" -p </dev/null >/dev/null 2>&1
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
setsid "$wine" wineboot </dev/null >"$build/wineboot.log" 2>&1
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
