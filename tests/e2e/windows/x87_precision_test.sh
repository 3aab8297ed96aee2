#!/usr/bin/env bash
# Reads the built i686 Glimmora.scr and checks that it sets the x87 unit to
# 53-bit precision: it imports _controlfp from msvcrt.dll and calls it with
# _PC_53 (0x10000) under the mask _MCW_PC (0x30000).
#   x87_precision_test.sh <i686 objdump> <Glimmora.scr>
set -euo pipefail
# shellcheck source=../lib/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/session.sh"

objdump="$1"
scr="$2"

case_name="$scr"

[[ -f "$scr" ]] || fail "missing; tools/test-stages/20-windows.sh builds it"
headers="$("$objdump" -p "$scr")" || fail "objdump cannot read it"

# The slot of _controlfp in the import address table: the table's start (the
# First Thunk column of msvcrt.dll's row, just above its name) plus four bytes
# for each function listed before it.
read -r base thunk index_ < <(awk '
    $1 == "ImageBase" { base = $2 }
    /^ [0-9a-f]+\t[0-9a-f]+ [0-9a-f]+ [0-9a-f]+ [0-9a-f]+ [0-9a-f]+$/ { thunk = $6 }
    /DLL Name:/ { in_crt = (tolower($3) == "msvcrt.dll"); n = 0; next }
    in_crt && NF == 3 && $3 ~ /^[A-Za-z_]/ {
        if ($3 == "_controlfp") { print base, thunk, n; exit }
        n++
    }' <<<"$headers") || true
slot=""
[[ -n "${index_:-}" ]] && slot="$(printf '0x%x' $((0x$base + 0x$thunk + 4 * index_)))"
[[ -n "$slot" ]] || fail "does not import _controlfp from msvcrt.dll"

# The call through that slot, and the two arguments stored just before it.
code="$("$objdump" -d --no-show-raw-insn "$scr")" || fail "objdump cannot disassemble it"
calls="$(grep -B3 -E "call +\*$slot\$" <<<"$code" || true)"
[[ -n "$calls" ]] || fail "_controlfp (slot $slot) is never called"
# shellcheck disable=SC2016  # the dollar signs are the disassembly's own
if ! grep -qF '$0x30000,' <<<"$calls" || ! grep -qF '$0x10000,' <<<"$calls"; then
    fail "_controlfp is not called with _PC_53 under _MCW_PC:"$'\n'"$calls"
fi
echo "ok: $scr calls _controlfp(_PC_53, _MCW_PC) through $slot"
