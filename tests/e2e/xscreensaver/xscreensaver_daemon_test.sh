#!/usr/bin/env bash
# The real XScreenSaver daemon runs the installed hack. One case per run:
#   xscreensaver_daemon_test.sh one      BUILD_DIR  one screen (Xvfb): -activate shows the
#                                                   plasma, -deactivate ends the hack
#   xscreensaver_daemon_test.sh monitors BUILD_DIR  two monitors side by side (Xorg with the
#                                                   dummy driver): the plasma on each of them
# Needs GLIMMORA_SHOTS. Exits 77 when the case cannot run here (see SKIP lines).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../lib/session.sh
source "$here/../lib/session.sh"
# shellcheck source=../lib/daemon_user.sh
source "$e2e_lib/daemon_user.sh"
# shellcheck source=../lib/monitors_screen.sh
source "$e2e_lib/monitors_screen.sh"
# shellcheck source=install.sh
source "$here/install.sh"

case_name="$1"
build="$2"

# xss ARGS...: xscreensaver-command for the test's daemon, in its environment.
xss() { as_user env -i HOME="$daemon_home" DISPLAY="$DISPLAY" PATH="$PATH" xscreensaver-command "$@"; }

# install_hack: the installed files, readable by the daemon's user; sets hack.
install_hack() {
    local prefix="$session_dir/prefix"
    install_into "$build" "$prefix"
    chmod -R a+rX "$prefix"
    hack="$prefix/libexec/xscreensaver/glimmora-xscreensaver"
}

# start_daemon: XScreenSaver with only our hack, no lock, no fades, as the
# daemon's user in a session of its own (so that everything it starts can be
# found, and ended, through that session); waits until it answers.
start_daemon() {
    daemon_home="$session_dir/home"
    mkdir "$daemon_home"
    cat >"$daemon_home/.xscreensaver" <<CONF
mode: one
selected: 0
lock: False
splash: False
fade: False
unfade: False
timeout: 1:00:00
cycle: 0:00:00
dpmsEnabled: False
grabDesktopImages: False
programs: \\
  "Glimmora" $hack --root \\n\\

CONF
    give_to_daemon_user "$daemon_home"

    local -a run_as=()
    [[ "$(id -u)" == 0 ]] && run_as=(runuser -u "$daemon_user" --)
    cd "$daemon_home"
    setsid "${run_as[@]}" env -i HOME="$daemon_home" DISPLAY="$DISPLAY" PATH="$PATH" \
        xscreensaver -no-splash -verbose >"$session_dir/daemon.log" 2>&1 </dev/null &
    daemon_sid=$!
    on_exit "ps -o pid= -s $daemon_sid | xargs -r kill -9"
    on_exit "sleep 0.5"
    on_exit "xss -exit"
    cd - >/dev/null

    for _ in $(seq 100); do
        xss -version >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the daemon did not start: $(cat "$session_dir/daemon.log")"
}

daemon_log_tail() { tail -n 20 "$session_dir/daemon.log"; }

# activate_until CHECK NAME: -activate, then up to 15 s until `CHECK SHOT`
# passes for a screenshot; fails with CHECK's last words otherwise.
activate_until() {
    local check="$1" name="$2" shot=""
    xss -activate >/dev/null 2>&1 || fail "xscreensaver-command -activate failed"
    for _ in $(seq 30); do
        sleep 0.5
        shot="$(screenshot "$name")"
        "$check" "$shot" && return 0
    done
    fail "after -activate: $check_said (see $shot); daemon log: $(daemon_log_tail)"
}

# deactivate: -deactivate ends every hack, and the plasma leaves the screen.
deactivate() {
    xss -deactivate >/dev/null 2>&1 || fail "xscreensaver-command -deactivate failed"
    expect_savers_end
    local shot
    shot="$(screenshot "$1")"
    if shows_plasma "$shot"; then
        fail "after -deactivate the screen still shows $colours colours ($shot)"
    fi
}

# plasma_on_screen SHOT: the plasma on the screen.
plasma_on_screen() {
    local plasma=0
    shows_plasma "$1" && plasma=1
    check_said="the screen shows $colours colours"
    ((plasma))
}

# plasma_on_each_half SHOT: many colours on each monitor, the left and the
# right half of the screen; not the preview line alone (black and one green).
plasma_on_each_half() {
    local left right plasma=0
    convert "$1" -crop 50%x100%+0+0 +repage "$session_dir/left.png"
    convert "$1" -gravity east -crop 50%x100%+0+0 +repage "$session_dir/right.png"
    shows_plasma "$session_dir/left.png" && plasma=$((plasma + 1))
    left=$colours
    shows_plasma "$session_dir/right.png" && plasma=$((plasma + 1))
    right=$colours
    check_said="the left monitor shows $left colours, the right one $right"
    ((plasma == 2))
}

case_one() {
    ensure_daemon_user "the daemon does not start hacks as root"
    install_hack
    start_screen 800x600
    start_daemon
    activate_until plasma_on_screen daemon_activated
    local savers
    savers="$(session_saver_pids)"
    [[ -n "$savers" ]] || fail "no glimmora process under the daemon: $(session_processes)"
    echo "ok: -activate: $check_said ($shots/daemon_activated.png), glimmora runs as pid $savers"
    deactivate daemon_deactivated
    echo "ok: -deactivate ended the hack; no glimmora process is left"
}

case_monitors() {
    need_monitors_screen
    ensure_daemon_user "the daemon does not start hacks as root"
    install_hack
    start_monitors 1024x768 1024x768
    local monitors
    monitors="$(monitor_list | tr '\n' ' ')"
    [[ "$monitors" == "1024x768+0+0 1024x768+1024+0 " ]] || fail "monitors: $monitors"
    # The server belongs to root: let the daemon's user in.
    xhost +local: >/dev/null || fail "xhost +local: failed"

    start_daemon
    activate_until plasma_on_each_half daemon_two_monitors
    local savers count
    savers="$(session_saver_pids | tr '\n' ' ')"
    count="$(wc -w <<<"$savers")"
    ((count == 2)) || fail "$count glimmora processes for two monitors: $(session_processes)"
    echo "ok: two monitors: $check_said ($shots/daemon_two_monitors.png);" \
        "glimmora runs as pids $savers"
    deactivate daemon_two_monitors_deactivated
    echo "ok: -deactivate ended both hacks"
}

case "$case_name" in
    one) case_one ;;
    monitors) case_monitors ;;
    *) fail "unknown case '$case_name'" ;;
esac
