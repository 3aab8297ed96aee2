#!/usr/bin/env bash
# Reads a built Glimmora.scr and checks what Windows needs to accept it:
#   scr_test.sh <objdump> <Glimmora.scr> <PE32|PE32+>
# a GUI program of the expected word size, subsystem version 4.0 (so Windows 95,
# 98 and NT 4 load it), importing system libraries only (the runtimes are
# linked in) and no call those systems lack.
set -euo pipefail
# shellcheck source=../lib/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/session.sh"

objdump="$1"
scr="$2"
want_magic="$3"

case_name="$scr"

[[ -f "$scr" ]] || fail "missing; tools/test-stages/20-windows.sh builds it"
headers="$("$objdump" -p "$scr")" || fail "objdump cannot read it"

field() { awk -v name="$1" '$1 == name { print $2; exit }' <<<"$headers"; }

magic="$(awk '$1 == "Magic" { print $3; exit }' <<<"$headers")"
[[ "$magic" == "($want_magic)" ]] || fail "magic $magic, expected ($want_magic)"
[[ "$(field Subsystem)" == "00000002" ]] || fail "subsystem $(field Subsystem), expected 2 (GUI)"
[[ "$(field MajorSubsystemVersion).$(field MinorSubsystemVersion)" == "4.0" ]] ||
    fail "subsystem version $(field MajorSubsystemVersion).$(field MinorSubsystemVersion)"
[[ "$(field MajorOSystemVersion).$(field MinorOSystemVersion)" == "4.0" ]] ||
    fail "OS version $(field MajorOSystemVersion).$(field MinorOSystemVersion)"

imports="$(awk '/DLL Name:/ { print toupper($3) }' <<<"$headers" | sort -u | tr '\n' ' ')"
expected="DDRAW.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL WINMM.DLL "
[[ "$imports" == "$expected" ]] || fail "imports: $imports; expected: $expected"

# Windows 95 and NT 4 have no multi-monitor calls: the program looks them up
# at run time, and importing one would keep it from starting there at all.
newer="$(awk '$3 ~ /^(EnumDisplayMonitors|GetMonitorInfo[AW]?|MonitorFromWindow|MonitorFromPoint)$/ { print $3 }' <<<"$headers" | tr '\n' ' ')"
[[ -z "$newer" ]] || fail "imports calls Windows 95 and NT 4 lack: $newer"

echo "ok: $scr: $want_magic, GUI 4.0, imports $imports"
