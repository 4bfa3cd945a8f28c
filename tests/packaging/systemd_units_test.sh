#!/usr/bin/env bash
# Checks the user units with systemd-analyze: every setting understood, the timer's service
# runs a program that exists, and the manual page both name is there.
#   systemd_units_test.sh VAULTWICK_CLI UNITS_DIR MAN_DIR
set -euo pipefail
cli=$1 units=$2 man=$3
command -v systemd-analyze >/dev/null || { echo "systemd-analyze not found: skipped"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
# The service names the program without a folder (systemd looks in /usr/bin and
# /usr/local/bin); here it is the one just built.
sed "s|^ExecStart=vaultwick-cli |ExecStart=$cli |" "$units/vaultwick-tick.service" \
  > "$scratch/vaultwick-tick.service"
grep -qx "ExecStart=$cli tick" "$scratch/vaultwick-tick.service"
cp "$units/vaultwick-tick.timer" "$scratch/"

man_check=--man=yes
command -v man >/dev/null || man_check=--man=no
XDG_RUNTIME_DIR="$scratch/runtime" MANPATH="$man" \
  systemd-analyze verify --user "$man_check" "$scratch/vaultwick-tick.timer" \
  "$scratch/vaultwick-tick.service"
echo "user units verified"
