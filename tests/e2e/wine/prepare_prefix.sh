#!/usr/bin/env bash
# Creates the Wine prefix the Wine tests share, once per build folder:
#   prepare_prefix.sh <prefix folder>
# A prefix that was not completed is made again.
set -euo pipefail
prefix="$1"
ready="$prefix/.glimmora-ready"
[[ -e "$ready" ]] && exit 0

rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wineboot --init >/dev/null 2>&1
wineserver -w
touch "$ready"
echo "Wine prefix ready: $prefix"
