#!/usr/bin/env bash
# Cross-builds the libraries the Windows build links (libsodium, libzip with zlib only, and
# GoogleTest) as static libraries for x86_64-w64-mingw32 from Debian's unpacked source packages.
#   windows-deps.sh SOURCES PREFIX
# SOURCES holds the unpacked source folders (libsodium-*, libzip-*, googletest-*); everything is
# installed below PREFIX. scripts/windows.sh calls it once per cache key: the key includes this
# file's checksum, so a change here builds the libraries anew.
set -euo pipefail

sources=$(realpath "$1")
prefix=$(realpath -m "$2")
toolchain=$(realpath "$(dirname "$0")/../cmake/toolchain-mingw64.cmake")
triple=x86_64-w64-mingw32
jobs=${VAULTWICK_WINDOWS_JOBS:-2}
# The dependency builds yield to the interactive work on a shared machine.
run() { nice -n 10 "$@"; }

only_folder() {
  local found=("$sources"/$1-*/)
  if [ ${#found[@]} -ne 1 ] || [ ! -d "${found[0]}" ]; then
    echo "windows-deps.sh: expected one unpacked $1 source folder in $sources" >&2
    exit 1
  fi
  echo "${found[0]%/}"
}

# Runs a step with its output in a log, shown only when the step fails.
logged() {
  local log=$1
  shift
  if ! run "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "windows-deps.sh: failed: $*" >&2
    exit 1
  fi
}

cmake_static() {
  local src=$1 bld=$2
  shift 2
  logged "$bld.configure.log" cmake -S "$src" -B "$bld" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  logged "$bld.build.log" cmake --build "$bld" -j "$jobs"
  logged "$bld.install.log" cmake --install "$bld"
}

work=$(mktemp -d "$sources/build.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "windows-deps.sh: libsodium"
sodium=$(only_folder libsodium)
# Debian's source comes without the generated configure script.
(cd "$sodium" && logged "$work/sodium-autoreconf.log" autoreconf -fi)
mkdir "$work/sodium"
(
  cd "$work/sodium"
  logged configure.log "$sodium/configure" --host="$triple" --prefix="$prefix" \
    --disable-shared --enable-static \
    CC="$triple-gcc-posix" AR="$triple-gcc-ar-posix" RANLIB="$triple-gcc-ranlib-posix"
  logged build.log make -j "$jobs"
  logged install.log make install
)

echo "windows-deps.sh: libzip"
mkdir -p "$work/libzip"
cmake_static "$(only_folder libzip)" "$work/libzip" \
  -DZLIB_LIBRARY="/usr/$triple/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$triple/include" \
  -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_COMMONCRYPTO=OFF \
  -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF

echo "windows-deps.sh: googletest"
mkdir -p "$work/googletest"
cmake_static "$(only_folder googletest)" "$work/googletest" -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
