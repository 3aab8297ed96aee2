#!/usr/bin/env bash
# The Windows packages made by tools/test-stages/50-packages.sh. One case per run:
#   windows_test.sh setup PACKAGES_DIR SCR64 SCR32   Glimmora-setup.exe is a 32-bit
#                         NSIS setup program that holds both .scr builds
#   windows_test.sh zip   PACKAGES_DIR SCR64 SCR32   the zip: both builds, a CR LF read-me
#   windows_test.sh wine  PACKAGES_DIR SCR64 PREFIX  the 64-bit setup program (same
#                         script) under Wine, silently: install, run the saver from
#                         the system folder, uninstall; then installed through its
#                         pages, another saver chosen, and uninstalled again
# Needs GLIMMORA_SHOTS for the wine case.
set -euo pipefail
# shellcheck source=../lib/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/session.sh"
# shellcheck source=../lib/wine.sh
source "$e2e_lib/wine.sh"

case_name="$1"
packages="$(realpath -m "$2")"
scr64="$(realpath -m "$3")"

for file in "$packages/Glimmora-setup.exe" "$packages/Glimmora-setup-amd64.exe" \
    "$packages/Glimmora-windows.zip" "$scr64"; do
    [[ -f "$file" ]] || fail "missing $file (tools/test-stages/20-windows.sh, 50-packages.sh)"
done

# same_file A B: the two files hold the same bytes.
same_file() { cmp -s "$1" "$2"; }

# The real setup program: a 32-bit Windows program (it runs on 32- and 64-bit
# Windows), made by NSIS, holding both builds and writing an uninstaller.
case_setup() {
    local scr32 setup="$packages/Glimmora-setup.exe"
    scr32="$(realpath -m "$4")"
    [[ -f "$scr32" ]] || fail "missing $scr32"
    local kind
    kind="$(file -b "$setup")"
    [[ "$kind" == "PE32 executable (GUI) Intel 80386"*"Nullsoft Installer"* ]] ||
        fail "Glimmora-setup.exe is '$kind', not a 32-bit NSIS setup program"
    [[ "$(file -b "$packages/Glimmora-setup-amd64.exe")" == "PE32+ executable (GUI) x86-64"* ]] ||
        fail "Glimmora-setup-amd64.exe is not a 64-bit program"

    local name
    for name in Glimmora-setup.exe Glimmora-setup-amd64.exe; do
        # Both builds go to the same name; -aou keeps the second as Glimmora_1.scr.
        7zz x -aou -o"$session_dir/$name" "$packages/$name" >"$session_dir/7z.log" 2>&1 ||
            fail "7zz cannot unpack $name: $(cat "$session_dir/7z.log")"
        local found=("$session_dir/$name/\$SYSDIR"/*.scr)
        ((${#found[@]} == 2)) || fail "$name holds ${#found[@]} .scr files: ${found[*]}"
        local has64=0 has32=0 scr
        for scr in "${found[@]}"; do
            same_file "$scr" "$scr64" && has64=1
            same_file "$scr" "$scr32" && has32=1
        done
        ((has64 && has32)) || fail "$name does not hold both builds (x86_64: $has64, i686: $has32)"
        [[ -e "$session_dir/$name/Uninstall.exe" ]] || fail "$name writes no uninstaller"
        echo "ok: $name: $(file -b "$packages/$name" | cut -d, -f1), both builds of Glimmora.scr inside"
    done
}

# The zip for a right-click Install: both builds under names that keep them
# apart, and a read-me with Windows' line ends that points to the pictures.
case_zip() {
    local scr32 zip="$packages/Glimmora-windows.zip"
    scr32="$(realpath -m "$4")"
    local names
    names="$(unzip -Z1 "$zip" | sort | tr '\n' ' ')"
    [[ "$names" == "ReadMe.txt x64/Glimmora.scr x86/Glimmora.scr " ]] ||
        fail "the zip holds: $names"
    unzip -p "$zip" x64/Glimmora.scr | cmp -s - "$scr64" || fail "x64/Glimmora.scr is not the x86_64 build"
    unzip -p "$zip" x86/Glimmora.scr | cmp -s - "$scr32" || fail "x86/Glimmora.scr is not the i686 build"

    local readme lines crlf
    readme="$(unzip -p "$zip" ReadMe.txt | od -An -c)"
    lines="$(unzip -p "$zip" ReadMe.txt | tr -cd '\n' | wc -c)"
    crlf="$(unzip -p "$zip" ReadMe.txt | grep -c $'\r$' || true)"
    ((lines > 10 && crlf == lines)) || fail "ReadMe.txt: $crlf of $lines lines end in CR LF"
    [[ "$readme" != *'\r  \r'* ]] || fail "ReadMe.txt has a doubled CR"
    local want
    for want in "right-click Glimmora.scr" "Install" "x64\\Glimmora.scr" "x86\\Glimmora.scr" \
        "docs/gallery.png" "docs/animation.gif" "DDError.txt"; do
        unzip -p "$zip" ReadMe.txt | tr -d '\r' | tr '\n' ' ' | grep -qF -- "$want" ||
            fail "ReadMe.txt does not mention '$want'"
    done
    echo "ok: Glimmora-windows.zip: $names; ReadMe.txt: $lines lines, all CR LF"
}

# --- wine ---------------------------------------------------------------------
desktop_key='HKCU\Control Panel\Desktop'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Glimmora'
system_scr() { echo "$WINEPREFIX/drive_c/windows/system32/Glimmora.scr"; }

# reg_value KEY NAME: the value's data, or nothing (status 1) when it is not there.
reg_value() {
    local out
    out="$(wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r')" || return 1
    awk -v name="$2" '$1 == name { sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]+/, ""); print; found = 1 }
        END { exit !found }' <<<"$out"
}
reg_key_exists() { wine reg query "$1" >/dev/null 2>&1; }

install_silently() {
    local status=0
    wine "$packages/Glimmora-setup-amd64.exe" /S || status=$?
    ((status == 0)) || fail "the silent install ended with status $status"
    [[ -f "$(system_scr)" ]] || fail "no Glimmora.scr in the system folder after the install"
    same_file "$(system_scr)" "$scr64" || fail "the installed Glimmora.scr is not the x86_64 build"
}

# The setup program as a person runs it: its pages, then the finish page, whose
# ticked box opens the screen saver settings when Finish is pressed. Wine has
# no such settings page, so the test reads the command from Wine's trace.
install_interactively() {
    WINEDEBUG=-all,+process wine "$packages/Glimmora-setup-amd64.exe" 2>"$session_dir/process.log" &
    local setup=$!
    for _ in $(seq 300); do
        [[ -f "$(system_scr)" ]] && reg_key_exists "$uninstall_key" && break
        sleep 0.1
    done
    [[ -f "$(system_scr)" ]] || fail "the setup program installed no Glimmora.scr"
    local window
    window="$(xdotool search --name "Glimmora 2 beta 1 Setup" 2>/dev/null | head -n 1)"
    [[ -n "$window" ]] || fail "no setup window"
    sleep 1
    echo "ok: the setup program's last page: $(screenshot package_wine_setup_finish)"
    # The files and the uninstall key are there a moment before the finish
    # page: on a busy machine a Return can still find the install page and
    # only move on to the finish page. So Return again while the setup runs.
    local deadline=$((SECONDS + 30))
    until press_key "$window" Return; wait_end "$setup" 5 || ((SECONDS >= deadline)); do :; done
    [[ "$exit_status" == 0 ]] || fail "Finish left the setup program with status $exit_status"
    grep -qF 'cmdline L"\"C:\\windows\\system32\\control.exe\" desk.cpl,,@screensaver"' \
        "$session_dir/process.log" || fail "Finish did not open the screen saver settings"
    same_file "$(system_scr)" "$scr64" || fail "the installed Glimmora.scr is not the x86_64 build"
    echo "ok: Finish ran control.exe desk.cpl,,@screensaver"
}

# The uninstaller runs a copy of itself from the temporary folder and returns
# at once: wait until its work is done.
uninstall_silently() {
    local uninstaller="$WINEPREFIX/drive_c/Program Files/Glimmora/Uninstall.exe"
    [[ -f "$uninstaller" ]] || fail "no uninstaller at $uninstaller"
    local command
    command="$(reg_value "$uninstall_key" QuietUninstallString)" ||
        fail "no QuietUninstallString in $uninstall_key"
    [[ "$command" == '"C:\Program Files\Glimmora\Uninstall.exe" /S' ]] ||
        fail "QuietUninstallString is '$command'"
    wine "C:\\Program Files\\Glimmora\\Uninstall.exe" /S || fail "the uninstaller failed to start"
    for _ in $(seq 300); do
        [[ ! -e "$uninstaller" && ! -e "$(system_scr)" ]] && break
        sleep 0.1
    done
    wineserver -w
}

case_wine() {
    local prefix="$4"
    rm -rf "$prefix"
    prepare_wine_prefix "$prefix" || fail "no Wine prefix"
    use_wine_prefix "$prefix"
    # One screen for the whole session: Wine keeps the display it started with.
    wine_screen
    # A failure report of the saver, DDError.txt, lands in the test's folder.
    cd "$session_dir"

    install_silently
    local saver_path
    saver_path="$(reg_value "$desktop_key" SCRNSAVE.EXE)" || fail "no SCRNSAVE.EXE after the install"
    # The short form of the path, as the display settings write it.
    [[ "${saver_path,,}" == 'c:\windows\system32\glimmora.scr' ]] ||
        fail "SCRNSAVE.EXE is '$saver_path', not the system folder's Glimmora.scr"
    [[ "$(reg_value "$desktop_key" ScreenSaveActive)" == 1 ]] || fail "the screen saver is not active"
    [[ "$(reg_value "$uninstall_key" DisplayName)" == "Glimmora screen saver" ]] ||
        fail "no uninstall entry in Add/Remove Programs"
    [[ "$(reg_value "$uninstall_key" UninstallString)" == '"C:\Program Files\Glimmora\Uninstall.exe"' ]] ||
        fail "UninstallString is '$(reg_value "$uninstall_key" UninstallString)'"
    local size
    size="$(reg_value "$uninstall_key" EstimatedSize)"
    ((size > 100)) || fail "EstimatedSize is '$size' KB"
    echo "ok: installed: $(system_scr | sed "s|$WINEPREFIX/||"), SCRNSAVE.EXE=$saver_path, uninstall entry"

    # The saver as Windows starts it: the registry's path, /s.
    wine "$saver_path" /s &
    local saver=$!
    local window
    window="$(wait_window "Screen Saver" 30)"
    local shown=$SECONDS shot colours
    wait_plasma package_wine_installed_saver 10 ||
        fail "the installed saver shows $colours colours ($shot)"
    # A key after the grace ends it with 0.
    key_after_grace "$window" "$saver" "$shown"
    [[ "$exit_status" == 0 ]] || fail "a key after the grace left the status $exit_status"
    echo "ok: '$saver_path /s' showed the plasma ($colours colours, $shot) and a key ended it with 0"

    uninstall_silently
    [[ ! -e "$(system_scr)" ]] || fail "Glimmora.scr is still in the system folder"
    reg_value "$desktop_key" SCRNSAVE.EXE >/dev/null && fail "SCRNSAVE.EXE still names the saver"
    reg_key_exists "$uninstall_key" && fail "the uninstall entry is still there"
    [[ ! -e "$WINEPREFIX/drive_c/Program Files/Glimmora" ]] || fail "Program Files\\Glimmora is left"
    echo "ok: uninstalled: no Glimmora.scr, no SCRNSAVE.EXE, no uninstall entry, no folder"

    # A saver chosen after Glimmora's install is the user's: it stays.
    install_interactively
    local other='C:\windows\system32\other.scr'
    wine reg add "$desktop_key" /v SCRNSAVE.EXE /t REG_SZ /d "$other" /f >/dev/null ||
        fail "cannot choose another saver"
    uninstall_silently
    [[ ! -e "$(system_scr)" ]] || fail "Glimmora.scr is still in the system folder"
    [[ "$(reg_value "$desktop_key" SCRNSAVE.EXE)" == "$other" ]] ||
        fail "the uninstall changed another saver's SCRNSAVE.EXE to '$(reg_value "$desktop_key" SCRNSAVE.EXE)'"
    echo "ok: another saver chosen after the install keeps SCRNSAVE.EXE through the uninstall"
}

"case_$case_name" "$@"
