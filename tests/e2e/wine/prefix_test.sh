#!/usr/bin/env bash
# Makes the Wine prefix the Wine tests share, once per build folder (their
# fixture):
#   prefix_test.sh PREFIX
# A prefix whose making did not complete is made again.
set -euo pipefail
# shellcheck source=../lib/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/session.sh"
# shellcheck source=../lib/wine.sh
source "$e2e_lib/wine.sh"

prepare_wine_prefix "$1" || fail "wineboot could not make the Wine prefix $1"
echo "Wine prefix ready: $1"
