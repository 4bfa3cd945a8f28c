#!/usr/bin/env bash
# Cross-builds Qt's base modules (Core, Gui, Widgets, Network, Test) as static libraries for
# x86_64-w64-mingw32 from Debian's qt6-base source package, with the machine's own Qt as the host
# Qt (moc, rcc and uic run on Linux).
#   windows-qt.sh CACHE APT_OPTION...
# CACHE is the Windows cache folder of scripts/windows.sh; APT_OPTION... are its private apt
# options. The build goes into CACHE/qt-<key>, keyed by the source package's version, the
# configure line, the compilers' versions and the checksums of this file and the toolchain file;
# while the key is unchanged it is reused. Prints the installed folder on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
cache=$(realpath -m "$1")
shift
apt_options=("$@")
toolchain=$(realpath cmake/toolchain-mingw64.cmake)
jobs=${VAULTWICK_WINDOWS_JOBS:-2}

# Debian's tarball lacks the tablet code the Windows platform plugin wants, and the static link
# of the DirectWrite 3 font database fails: both are left out. Everything Vaultwick does not use
# is left out to keep the build short.
configure_options=(
  -release -static -static-runtime -xplatform win32-g++ -qt-host-path /usr
  -nomake tests -nomake examples
  -no-opengl -no-dbus -no-icu -no-openssl
  -no-feature-sql -no-feature-vulkan -no-feature-printsupport -no-feature-tabletevent
  -no-feature-directwrite3
  -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz
)

dsc=$(apt-get "${apt_options[@]}" source --only-source --print-uris qt6-base |
  awk '$2 ~ /\.dsc$/ { print $2 }')
if [ -z "$dsc" ]; then
  echo "windows-qt.sh: could not find the source package qt6-base" >&2
  exit 1
fi
key=$(
  {
    echo "$dsc"
    printf '%s\n' "${configure_options[@]}"
    dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
      qt6-base-dev-tools
    sha256sum scripts/windows-qt.sh "$toolchain" | cut -d' ' -f1
  } | sha256sum | cut -c1-16
)
qt=$cache/qt-$key

if [ ! -f "$qt/.complete" ]; then
  echo "windows-qt.sh: building Qt for Windows ($dsc) into $qt (about 70 CPU-minutes)" >&2
  work=$cache/qt-work-$key
  rm -rf "$work" "$qt"
  mkdir -p "$work/build"
  (
    cd "$work"
    apt-get "${apt_options[@]}" -qq source --only-source --download-only qt6-base
    dpkg-source --no-copy -x "$dsc" source >/dev/null
  ) >&2
  (
    cd "$work/build"
    # The build yields to interactive work on a shared machine.
    nice -n 10 ../source/configure -prefix "$qt" "${configure_options[@]}" -- -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >configure.log 2>&1 ||
      { tail -50 configure.log; exit 1; }
    nice -n 10 cmake --build . --parallel "$jobs" >build.log 2>&1 || { tail -50 build.log; exit 1; }
    cmake --install . >install.log 2>&1 || { tail -50 install.log; exit 1; }
  ) >&2
  touch "$qt/.complete"
  # Sources and builds of other keys are no longer used.
  find "$cache" -maxdepth 1 \( -name 'qt-*' \) ! -name "qt-$key" -exec rm -rf {} +
fi
echo "$qt"
