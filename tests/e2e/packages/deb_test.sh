#!/usr/bin/env bash
# The Debian package made by tools/test-stages/50-packages.sh. One case per run:
#   deb_test.sh contents PACKAGE   metadata and files (dpkg-deb --info/--contents)
#   deb_test.sh lintian  PACKAGE   lintian finds no error and no warning
#   deb_test.sh install  PACKAGE   dpkg installs it for real in a private mount
#                                  namespace, where /usr, /etc and /var are
#                                  overlays of the machine's own: the installed
#                                  glimmora /s shows the plasma on a virtual
#                                  screen, and a purge leaves nothing behind
# Needs GLIMMORA_SHOTS for the install case. Exits 77 when a case cannot run here.
set -euo pipefail
# shellcheck source=../lib/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/session.sh"

case_name="$1"
deb="$(realpath -m "$2")"

[[ -f "$deb" ]] || fail "missing $deb (tools/test-stages/50-packages.sh makes it)"

# The files the package must hold, with their modes; every one owned by root.
expected_files=(
    "-rwxr-xr-x ./usr/bin/glimmora"
    "-rwxr-xr-x ./usr/bin/glimmora-render"
    "-rwxr-xr-x ./usr/bin/glimmora-idle"
    "-rw-r--r-- ./usr/lib/systemd/user/glimmora-idle.service"
    "-rwxr-xr-x ./usr/libexec/xscreensaver/glimmora-xscreensaver"
    "-rw-r--r-- ./usr/share/xscreensaver/config/glimmora-xscreensaver.xml"
    "-rw-r--r-- ./usr/share/applications/screensavers/glimmora.desktop"
    "-rw-r--r-- ./usr/share/man/man1/glimmora.1.gz"
    "-rw-r--r-- ./usr/share/man/man1/glimmora-render.1.gz"
    "-rw-r--r-- ./usr/share/man/man1/glimmora-idle.1.gz"
    "-rw-r--r-- ./usr/share/man/man6/glimmora-xscreensaver.6.gz"
    "-rw-r--r-- ./usr/share/doc/glimmora/copyright"
    "-rw-r--r-- ./usr/share/doc/glimmora/changelog.gz"
    "-rw-r--r-- ./usr/share/doc/glimmora/gallery.png"
    "-rw-r--r-- ./usr/share/doc/glimmora/animation.gif"
    "-rw-r--r-- ./usr/share/doc/glimmora/swayidle-config.example"
)

field() { dpkg-deb --field "$deb" "$1"; }

case_contents() {
    local name
    name="$(basename "$deb")"
    [[ "$name" == "glimmora_$(field Version)_amd64.deb" ]] ||
        fail "file name $name does not follow glimmora_<version>_amd64.deb"
    [[ "$(field Package)" == glimmora && "$(field Architecture)" == amd64 ]] ||
        fail "package $(field Package), architecture $(field Architecture)"
    [[ "$(field Section)" == x11 && "$(field Priority)" == optional ]] ||
        fail "section $(field Section), priority $(field Priority)"
    [[ -n "$(field Maintainer)" ]] || fail "no maintainer"
    local info
    info="$(dpkg-deb --info "$deb")"
    grep -q "^ Description: palette-animated plasma screen saver$" <<<"$info" ||
        fail "no description: $info"

    # Depends: what the programs link, found by shlibdeps, and the font.
    local depends want
    depends="$(field Depends)"
    for want in "fonts-liberation" "libc6 (>=" "libx11-6" "libfontconfig1" "libfreetype6" \
        "libpng16-16" "libgif7" "libstdc++6" "libwayland-client0" "libxkbcommon0" "libsystemd0" \
        "libxss1"; do
        [[ ", $depends" == *", $want"* ]] || fail "Depends lacks $want: $depends"
    done
    [[ "$depends" != *xscreensaver* ]] || fail "Depends requires XScreenSaver: $depends"
    [[ "$(field Recommends)" == *xscreensaver-data* ]] ||
        fail "Recommends lacks xscreensaver-data: $(field Recommends)"

    # The files: each expected one, with its mode, owned by root; nothing
    # outside /usr; no file that is not expected.
    local listing entry mode path
    listing="$(dpkg-deb --contents "$deb")"
    for entry in "${expected_files[@]}"; do
        mode="${entry%% *}" path="${entry#* }"
        awk -v m="$mode" -v p="$path" '$1 == m && $2 == "root/root" && $6 == p { found = 1 }
            END { exit !found }' <<<"$listing" ||
            fail "no $path with mode $mode owned by root: $(grep -F "$path" <<<"$listing" || true)"
    done
    local unexpected
    unexpected="$(comm -23 <(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort) \
        <(printf '%s\n' "${expected_files[@]#* }" | sort))"
    [[ -z "$unexpected" ]] || fail "unexpected files: $unexpected"
    local odd
    odd="$(awk '$2 != "root/root" || ($1 ~ /^d/ && $1 != "drwxr-xr-x")' <<<"$listing")"
    [[ -z "$odd" ]] || fail "entries not owned by root, or folders not 755: $odd"
    local outside
    outside="$(awk '$6 !~ /^\.\/usr\//' <<<"$listing")"
    [[ -z "$outside" ]] || fail "files outside /usr: $outside"

    # The files' own contents, from the package.
    local unpacked="$session_dir/unpacked"
    mkdir "$unpacked"
    dpkg-deb --extract "$deb" "$unpacked"
    local theme="$unpacked/usr/share/applications/screensavers/glimmora.desktop"
    grep -qxF "Exec=/usr/libexec/xscreensaver/glimmora-xscreensaver --root" "$theme" ||
        fail "the MATE theme does not name the installed hack: $(cat "$theme")"
    # The user unit starts the installed daemon, is part of the graphical
    # session, and is left for the user to enable.
    local unit="$unpacked/usr/lib/systemd/user/glimmora-idle.service"
    grep -qxF "ExecStart=/usr/bin/glimmora-idle" "$unit" || fail "the unit does not start /usr/bin/glimmora-idle: $(cat "$unit")"
    grep -qxF "PartOf=graphical-session.target" "$unit" || fail "the unit is not part of the graphical session"
    grep -qxF "WantedBy=graphical-session.target" "$unit" || fail "the unit cannot be enabled for the graphical session"
    local top
    top="$(zcat "$unpacked/usr/share/doc/glimmora/changelog.gz" | sed -n 1p)"
    [[ "$top" == "glimmora ($(field Version)) "* ]] ||
        fail "the changelog's last entry is not this version: $top"
    local page
    for page in "$unpacked"/usr/share/man/man*/*.gz "$unpacked"/usr/share/doc/glimmora/changelog.gz; do
        # gzip -9n: no name and no time stamp in the header.
        [[ "$(od -An -tx1 -j4 -N4 "$page" | tr -d ' ')" == 00000000 ]] ||
            fail "$page carries a time stamp"
    done
    local program
    for program in usr/bin/glimmora usr/bin/glimmora-render usr/bin/glimmora-idle \
        usr/libexec/xscreensaver/glimmora-xscreensaver; do
        [[ "$(file -b "$unpacked/$program")" == "ELF 64-bit"*", stripped" ]] ||
            fail "$program is not a stripped 64-bit program: $(file -b "$unpacked/$program")"
    done
    echo "ok: $(basename "$deb"): $(field Version), Depends: $depends"
    echo "ok: ${#expected_files[@]} files, modes as expected, all owned by root"
}

case_lintian() {
    local report status=0
    report="$(lintian --fail-on error,warning --info "$deb" 2>&1)" || status=$?
    echo "$report" | grep -v "^running with root privileges" || true
    ((status == 0)) || fail "lintian found errors or warnings (status $status)"
    echo "ok: lintian: no error, no warning"
}

# --- install ------------------------------------------------------------------
# The test runs itself again inside a private mount namespace; there the
# machine's /usr, /etc and /var are overlays whose changes go into upper
# folders of the test's own and vanish with the namespace. Those folders lie
# in the outer run's session folder ($overlays), which outlives the mounts.
overlays="${GLIMMORA_PRIVATE_MOUNTS:-}"

# package_folders_present: the package's folders that exist, sorted.
package_folders_present() {
    local folder
    dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ { sub(/^\./, "", $6); sub(/\/$/, "", $6); print $6 }' |
        while read -r folder; do
            [[ -z "$folder" || ! -d "$folder" ]] || echo "$folder"
        done | sort
}

# changed_paths: the paths the overlays' upper folders hold, as /usr/..., /etc/...
changed_paths() {
    local top
    for top in usr etc var; do
        (cd "$overlays/upper/$top" && find . -mindepth 1 ! -type d | sed "s|^\.|/$top|")
    done | sort
}

inside_namespace() {
    local top
    for top in usr etc var; do
        mkdir -p "$overlays/upper/$top" "$overlays/work/$top"
        mount -t overlay "overlay-$top" \
            -o "lowerdir=/$top,upperdir=$overlays/upper/$top,workdir=$overlays/work/$top" "/$top" ||
            fail "cannot lay an overlay over /$top"
    done
    # The sockets of the virtual screen live in /tmp, which stays the machine's.

    export DEBIAN_FRONTEND=noninteractive
    dpkg-query -W glimmora >/dev/null 2>&1 && fail "glimmora is already installed on this machine"
    package_folders_present >"$session_dir/folders-before"
    dpkg -i "$deb" >"$session_dir/dpkg-install.log" 2>&1 ||
        fail "dpkg -i failed: $(cat "$session_dir/dpkg-install.log")"
    [[ "$(dpkg-query -W -f='${Status}' glimmora)" == "install ok installed" ]] ||
        fail "dpkg does not list glimmora as installed"
    local path
    while read -r path; do
        [[ -e "$path" ]] || fail "installed, yet $path is missing"
    done < <(dpkg -L glimmora | grep -v '^/\.$')
    echo "ok: dpkg -i installed $(dpkg -L glimmora | grep -c '') paths"
    man -w glimmora-xscreensaver >/dev/null 2>&1 || fail "man does not find glimmora-xscreensaver(6)"

    # The installed saver, from the installed place, on a virtual screen.
    [[ "$(command -v glimmora)" == /usr/bin/glimmora ]] || fail "glimmora is not /usr/bin/glimmora"
    start_screen 800x600
    start saver /usr/bin/glimmora /s
    local saver_pid=$last_pid
    if ! wait_plasma deb_installed_saver 10; then
        alive "$saver_pid" || fail "the installed glimmora ended"
        fail "the installed glimmora shows $colours colours ($shot)"
    fi
    alive "$saver_pid" || fail "the installed glimmora ended"
    echo "ok: /usr/bin/glimmora /s shows the plasma: $colours colours ($shot)"
    end_process "$saver_pid"

    # The installed hack, as a daemon starts it, finds the installed saver and
    # becomes it, drawing in the root window.
    start hack env -u XSCREENSAVER_WINDOW /usr/libexec/xscreensaver/glimmora-xscreensaver --root
    saver_pid=$last_pid
    # Timed by the clock, with room for a loaded machine.
    local exe="" deadline=$((SECONDS + 10))
    while true; do
        exe="$(readlink "/proc/$saver_pid/exe" || true)"
        [[ "$exe" == /usr/bin/glimmora ]] && break
        ((SECONDS < deadline)) || break
        sleep 0.1
    done
    [[ "$exe" == /usr/bin/glimmora ]] ||
        fail "the installed hack runs '$exe', not /usr/bin/glimmora"
    wait_plasma deb_installed_hack 10 || fail "the installed hack shows $colours colours ($shot)"
    echo "ok: the installed hack became /usr/bin/glimmora: $colours colours ($shot)"
    end_process "$saver_pid"

    # The daemon's unit is shipped, not enabled; the installed daemon starts
    # the installed saver once the screen has been idle.
    local enabled
    enabled="$(find /etc/systemd/user -name glimmora-idle.service 2>/dev/null || true)"
    [[ -z "$enabled" ]] || fail "the package enabled the user unit: $enabled"
    [[ -f /usr/lib/systemd/user/glimmora-idle.service ]] || fail "no user unit installed"
    mkdir -m 700 "$session_dir/runtime"
    start idle env XDG_RUNTIME_DIR="$session_dir/runtime" /usr/bin/glimmora-idle --after 2
    local idle_pid=$last_pid child=""
    for _ in $(seq 100); do
        child="$(pgrep -P "$idle_pid" | head -n 1 || true)"
        [[ -n "$child" ]] && break
        sleep 0.1
    done
    [[ -n "$child" ]] || fail "the installed glimmora-idle started no saver: $(cat "$session_dir/idle.err")"
    exe="$(readlink "/proc/$child/exe" || true)"
    [[ "$exe" == /usr/bin/glimmora ]] || fail "the installed glimmora-idle started '$exe'"
    end_process "$idle_pid"
    wait_end "$child" 5 || fail "the saver outlived glimmora-idle"
    echo "ok: the user unit is not enabled; /usr/bin/glimmora-idle started /usr/bin/glimmora"

    dpkg --purge glimmora >"$session_dir/dpkg-purge.log" 2>&1 ||
        fail "dpkg --purge failed: $(cat "$session_dir/dpkg-purge.log")"
    dpkg-query -W glimmora >/dev/null 2>&1 &&
        fail "dpkg still knows glimmora: $(dpkg-query -W -f='${Status}' glimmora)"

    # Nothing of the package is left: none of its files, and in the upper
    # folders (all that changed) no file named after it.
    local left=""
    while read -r path; do
        [[ -e "$path" || -L "$path" ]] && left+=" $path"
    done < <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
    [[ -z "$left" ]] || fail "left after the purge:$left"
    # Folders it brought are gone again; the ones the machine had stay.
    left="$(comm -13 "$session_dir/folders-before" <(package_folders_present))"
    [[ -z "$left" ]] || fail "folders left after the purge: $left"
    left="$(changed_paths | grep -i glimmora || true)"
    [[ -z "$left" ]] || fail "the purge left these behind: $left"
    echo "ok: dpkg --purge removed everything; what changed (dpkg's records, caches):"
    changed_paths | sed 's/^/  /'
}

case_install() {
    [[ "$(id -u)" == 0 ]] || skip "a real dpkg install needs root (in a private mount namespace)"
    run_in_private_mounts install "$2"
    inside_namespace
}

case "$case_name" in
    contents) case_contents ;;
    lintian) case_lintian ;;
    install) case_install "$@" ;;
    *) fail "unknown case '$case_name'" ;;
esac
