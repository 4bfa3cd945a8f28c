#!/usr/bin/env bash
# Builds the Debian packages from a build folder, unpacks them into a scratch root and checks
# what a user gets: the files and where they lie, the computed dependencies, lintian's
# verdict, manual pages groff reads without a warning, and programs that start from there.
#   debian_packages_test.sh BUILD_DIR VERSION WITH_GUI(0|1)
set -euo pipefail
build=$1 version=$2 gui=$3
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "$tool not found: skipped"; exit 77; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

# gzip rather than xz: quicker on a debug build.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" \
  -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >/dev/null
arch=$(dpkg --print-architecture)
main=$scratch/out/vaultwick_${version}_${arch}.deb
server=$scratch/out/vaultwick-update-server_${version}_${arch}.deb
[ -f "$main" ] && [ -f "$server" ] || { ls -l "$scratch/out" >&2; fail "package names"; exit 1; }

files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort; }
files "$main" >"$scratch/main.files"
files "$server" >"$scratch/server.files"

expect_files() {
  local list=$1
  shift
  for file in "$@"; do grep -qx "$file" "$list" || fail "$(basename "$list" .files) lacks $file"; done
}
main_files=(
  /usr/bin/vaultwick-cli
  /usr/lib/systemd/user/vaultwick-tick.service /usr/lib/systemd/user/vaultwick-tick.timer
  /usr/share/man/man1/vaultwick.1.gz /usr/share/man/man1/vaultwick-cli.1.gz
  /usr/share/doc/vaultwick/copyright /usr/share/doc/vaultwick/changelog.gz
  /usr/share/doc/vaultwick/README.md /usr/share/doc/vaultwick/docs/scheduled-backups.md
  /usr/share/doc/vaultwick/docs/screenshots/main-window.png
)
if [ "$gui" = 1 ]; then
  main_files+=(/usr/bin/vaultwick /usr/share/applications/vaultwick.desktop
    /usr/share/icons/hicolor/scalable/apps/vaultwick.svg)
fi
expect_files "$scratch/main.files" "${main_files[@]}"
expect_files "$scratch/server.files" /usr/bin/vaultwick-update-server \
  /usr/share/man/man1/vaultwick-update-server.1.gz \
  /usr/share/doc/vaultwick-update-server/copyright \
  /usr/share/doc/vaultwick-update-server/changelog.gz
grep -v '^/usr/' "$scratch/main.files" "$scratch/server.files" && fail "files outside /usr"
# dpkg refuses to install two packages that hold the same file.
comm -12 "$scratch/main.files" "$scratch/server.files" | grep . && fail "files in both packages"

main_depends=$(dpkg-deb -f "$main" Depends)
server_depends=$(dpkg-deb -f "$server" Depends)
echo "vaultwick depends on: $main_depends"
echo "vaultwick-update-server depends on: $server_depends"
needed=(libc6 libstdc++6 libzip4 libsodium23 libcap2)
[ "$gui" = 1 ] && needed+=(libqt6widgets6)
# The package names in a Depends line, one a line.
names() { tr ',' '\n' <<<"$1" | sed 's/^ *//; s/[ (].*//'; }
for lib in "${needed[@]}"; do
  names "$main_depends" | grep -qxF "$lib" || fail "vaultwick does not depend on $lib"
done
names "$server_depends" | grep -qxF libc6 || fail "vaultwick-update-server lacks libc6"
grep -Eq "libqt6|libzip|libsodium" <<<"$server_depends" && fail "the server pulls in $server_depends"

root=$scratch/root
dpkg-deb -x "$main" "$root"
dpkg-deb -x "$server" "$root"

# The programs start from the unpacked tree: the tool answers --version and lists the
# items of an empty data folder; the desktop program needs no display for --version.
want="vaultwick-cli ${version%.*} (build ${version##*.})"
got=$("$root/usr/bin/vaultwick-cli" --version | head -n 1)
[ "$got" = "$want" ] || fail "vaultwick-cli --version printed '$got', not '$want'"
mkdir -m 700 "$scratch/runtime"
XDG_RUNTIME_DIR="$scratch/runtime" "$root/usr/bin/vaultwick-cli" --data-dir "$scratch/data" list \
  || fail "vaultwick-cli list"
[ -d "$scratch/data" ] || fail "vaultwick-cli list made no data folder"
if [ "$gui" = 1 ]; then
  got=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/vaultwick" --version |
    head -n 1)
  [ "$got" = "vaultwick ${want#vaultwick-cli }" ] || fail "vaultwick --version printed '$got'"
fi
server_status=0
"$root/usr/bin/vaultwick-update-server" 2>/dev/null || server_status=$?
[ "$server_status" = 2 ] || fail "vaultwick-update-server without --root ended with $server_status"

if command -v groff >/dev/null; then
  for page in "$root"/usr/share/man/man1/*.1.gz; do
    warnings=$(zcat "$page" | groff -man -ww -z -Tutf8 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  done
fi

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$main" "$server" || fail "lintian"
else
  echo "lintian not found: its checks were left out"
fi

[ "$status" = 0 ] && echo "packages checked: $(basename "$main") $(basename "$server")"
exit "$status"
