#!/usr/bin/env bash
# End-to-end tests of glimmora-idle on real Wayland compositors, each case in
# a compositor of its own run by the unprivileged user, with the idle time at
# 3 s:
#
#   idle_wayland_test.sh CASE TESTS_DIR GLIMMORA GLIMMORA_IDLE SHOTS_DIR
#     (TESTS_DIR holds the helpers: glimmora_idle_inhibitor,
#     glimmora_user_activity, glimmora_mutter_input, glimmora_session_manager)
#
#   sway    sway 1.7 headless, KDE's idle protocol: a window holding an idle
#           inhibitor keeps the saver from starting; once it has gone the saver
#           starts and shows the plasma (grim); a key after the grace ends it
#           and a second idle stretch starts it again; SIGTERM to the daemon
#           ends both
#   sway_rearm  sway 1.7: the saver runs, a window with an idle inhibitor
#           opens, a key ends the saver (sway then holds back "resumed"), the
#           window closes, nothing is touched: the next idle stretch starts
#           the saver again, since the daemon watches anew after each saver
#   kwin    KWin 5.27 (virtual), the standard idle notification: the saver
#           starts (its layer surface configured at the output's size), the
#           daemon's protocol exchange shows the idle notification asked for
#           3000 ms, idled and resumed; after activity and the saver's end a
#           second idle stretch starts it again; SIGTERM ends both; the
#           compositor's end ends the daemon with a line saying so
#   mutter  Mutter 43 headless, its idle monitor on the session bus: the saver
#           starts (one full-screen toplevel); input through Mutter's remote
#           desktop interface after the grace ends it, the bus shows the
#           watches added and fired, a second idle stretch starts it again;
#           SIGTERM ends both
#   mutter_inhibit  Mutter 43 headless with a stand-in GNOME session manager
#           holding an idle inhibitor for 10 s: the saver is held back while
#           it lasts (by Mutter's idle monitor, which honours it too, or by
#           the daemon's guard) and starts once the manager announces it gone
#   gnome_x11  GNOME on X11 (Xvfb, a session bus, the same stand-in session
#           manager): the X11 source's idle is held back by the daemon's own
#           GNOME guard, with a line saying so, until the inhibitor goes
#
# On sway 1.7 with swaylock, a stand-in logind (glimmora_idle_fake_logind) on
# a system bus of the case's own, and swayidle's lock handler 'swaylock -f',
# as the manual page recommends; the time from the lock to the saver's end is
# printed:
#   sway_lock  the saver shows; `loginctl lock-session` ends it within 1 s,
#           swaylock's colour fills the output, no saver comes while nobody
#           touches the lock screen, keys go to swaylock (its indicator shows);
#           once swaylock has gone, the saver comes only after a whole new
#           idle stretch
#   sway_locked_first  swayidle's timeout locks first (`loginctl
#           lock-session`, its lock handler swaylock); the saver's idle
#           stretch then passes, and the output shows swaylock throughout,
#           with no saver beneath it (glimmora-idle heard the Lock)
#   sway_lock_after  --lock-after 8: the saver shows, logind is asked to lock
#           8 s later, swayidle's handler starts swaylock, the saver ends
#           within 1 s of the lock and swaylock's colour fills the output
set -euo pipefail
case_name="$1"
tests_dir="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../lib/session.sh
source "$here/../lib/session.sh"
# shellcheck source=../lib/daemon_user.sh
source "$e2e_lib/daemon_user.sh"
case "$case_name" in
sway_lock | sway_locked_first)
    # shellcheck source=../lib/loginctl_here.sh
    source "$e2e_lib/loginctl_here.sh"
    loginctl_here "$@"
    ;;
esac
# shellcheck source=../wayland/sway_session.sh
source "$here/../wayland/sway_session.sh"
shots="$5"
mkdir -p "$shots"
# Copies of the session's own, side by side as installed (the daemon starts
# the glimmora beside it), so this session's processes are told apart from
# those of other tests running at the same time as the same user.
mkdir "$session_dir/bin"
cp "$3" "$session_dir/bin/glimmora"
cp "$4" "$session_dir/bin/glimmora-idle"
glimmora="$session_dir/bin/glimmora"
# Names short enough to be a process's whole command name.
cp "$tests_dir/glimmora_idle_inhibitor" "$session_dir/bin/idle_inhibitor"
cp "$tests_dir/glimmora_user_activity" "$session_dir/bin/user_activity"
cp "$tests_dir/glimmora_mutter_input" "$session_dir/bin/mutter_input"
cp "$tests_dir/glimmora_session_manager" "$session_dir/bin/session_manager"
if [[ -x "$tests_dir/glimmora_idle_fake_logind" ]]; then
    cp "$tests_dir/glimmora_idle_fake_logind" "$session_dir/bin/fake_logind"
fi
idle_pid=""
# More options for glimmora-idle (start_idle).
idle_options=()

# The saver ignores input for its grace of 200 window messages, about 6 s;
# 8 s leaves room on a loaded machine.
grace_seconds=8
# Idle time 3 s; a start may take a few seconds more on a loaded machine.
start_seconds=12

# shellcheck source=../lib/idle_savers.sh
source "$e2e_lib/idle_savers.sh"

# start_idle [VAR=VALUE...]: glimmora-idle --after 3 --verbose as the user;
# its pid in idle_pid, its lines in idle.err. Waits for its start line.
start_idle() {
    start_as_user idle glimmora-idle env "$@" "$session_dir/bin/glimmora-idle" --after 3 --verbose \
        "${idle_options[@]}"
    idle_pid="$last_pid"
    local _
    for _ in $(seq 100); do
        grep -q "^glimmora-idle: watching " "$session_dir/idle.err" && return 0
        alive "$idle_pid" || fail "glimmora-idle ended at start"
        sleep 0.1
    done
    fail "glimmora-idle said no start line within 10 s"
}

# expect_source NAME: the start line names that idle source.
expect_source() {
    grep -q "^glimmora-idle: watching $1, starting $glimmora /s after 3s idle" "$session_dir/idle.err" ||
        fail "the start line does not name $1: $(grep '^glimmora-idle: watching' "$session_dir/idle.err")"
}

# expect_no_saver SECONDS: no saver starts in that time (by the clock).
expect_no_saver() {
    local until=$((SECONDS + $1))
    while ((SECONDS < until)); do
        [[ -z "$(session_savers)" ]] || fail "a saver started: $(cat "$session_dir/idle.err")"
        sleep 0.1
    done
}

# start_manager: the stand-in session manager as the user, holding its idle
# inhibitor for 10 s from the moment it says "inhibiting".
start_manager() {
    start_as_user manager session_manager "$session_dir/bin/session_manager" 10
    local _
    for _ in $(seq 50); do
        grep -q inhibiting "$session_dir/manager.out" && return 0
        sleep 0.1
    done
    fail "the stand-in session manager did not start"
}

# expect_held_until_released: no saver starts while the stand-in session
# manager holds its inhibitor. The wait is measured by the clock, not by
# rounds of the loop: on a loaded machine a round takes well over its 0.1 s
# sleep, and a loop counted in rounds either ends before the release or
# stretches without bound.
expect_held_until_released() {
    local deadline=$((SECONDS + 20))
    until grep -q released "$session_dir/manager.out"; do
        ((SECONDS < deadline)) || fail "the stand-in session manager never released"
        [[ -z "$(session_savers)" ]] || fail "a saver started over the inhibitor: $(cat "$session_dir/idle.err")"
        sleep 0.1
    done
}

# mutter_input: input through Mutter's remote desktop interface.
mutter_input() {
    as_user "$session_dir/bin/mutter_input" || fail "no input through Mutter's remote desktop interface"
}

# expect_saver_ends PID WHY: the saver ends within 5 s with status 0, as the
# daemon reports it.
expect_saver_ends() {
    wait_end "$1" 5 || fail "the saver $1 still runs after $2"
    local _
    for _ in $(seq 50); do
        grep -q "the saver ended with status 0" "$session_dir/idle.err" && return 0
        sleep 0.1
    done
    fail "the saver did not end with status 0 after $2: $(grep 'saver' "$session_dir/idle.err")"
}

# expect_both_end SAVER_PID: SIGTERM to glimmora-idle ends it (status 0) and
# the saver it started.
expect_both_end() {
    kill -TERM "$idle_pid"
    wait_end "$idle_pid" 5 || fail "glimmora-idle still runs 5 s after SIGTERM"
    wait_end "$1" 5 || fail "the saver $1 still runs 5 s after glimmora-idle ended"
    [[ -z "$(session_savers)" ]] || fail "savers left: $(session_savers)"
}

# expect_logged PATTERN WHAT: the daemon's output (with the saver's) holds
# a line matching the extended regular expression.
expect_logged() {
    grep -Eq "$1" "$session_dir/idle.err" || fail "no $2 in the output (no line matches $1)"
}

# start_in_bus_session NAME PROCESS COMMAND...: the compositor in a
# dbus-run-session of its own, as the user; the bus's address joins
# daemon_environment.
start_in_bus_session() {
    local name="$1" process="$2" address_file="$user_dir/bus-address" _
    shift 2
    # shellcheck disable=SC2016  # expanded by that shell
    start_as_user "$name" "$process" dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$0"; exec "$@"' \
        "$address_file" "$@"
    compositor_pid="$last_pid"
    for _ in $(seq 100); do
        [[ -s "$address_file" && -S "$runtime_dir/wl-idle" ]] && break
        alive "$compositor_pid" || fail "$process ended at start"
        sleep 0.1
    done
    [[ -S "$runtime_dir/wl-idle" ]] || fail "$process made no Wayland socket within 10 s"
    daemon_environment+=(WAYLAND_DISPLAY=wl-idle DBUS_SESSION_BUS_ADDRESS="$(cat "$address_file")")
}


# The lock screen's colour, in a swaylock configuration file of the case's
# own, whose path also tells this case's swaylock apart from any other.
lock_colour=3366cc
swaylock_config="$session_dir/swaylock.config"
echo "color=$lock_colour" >"$swaylock_config"
chmod 644 "$swaylock_config"

# start_logind: a system bus of the case's own with the stand-in logind on it,
# both as the user; the bus joins daemon_environment, so that glimmora-idle,
# swayidle and loginctl all reach the stand-in. Its input is a pipe the test
# holds (logind_fd); it prints to logind.out.
start_logind() {
    [[ -x "$session_dir/bin/fake_logind" ]] || fail "no glimmora_idle_fake_logind in $tests_dir"
    local address="unix:path=$runtime_dir/system-bus" deadline=$((SECONDS + 10))
    start_as_user system-bus dbus-daemon dbus-daemon --session --nofork --address="$address"
    until [[ -S "$runtime_dir/system-bus" ]]; do
        ((SECONDS < deadline)) || fail "the system bus did not start"
        sleep 0.1
    done
    daemon_environment+=(DBUS_SYSTEM_BUS_ADDRESS="$address")
    mkfifo "$session_dir/logind.in"
    give_to_daemon_user "$session_dir/logind.in"
    # Opened for reading and writing, so that neither end waits for the
    # other; held for the stand-in, which ends with its input.
    # shellcheck disable=SC2034
    exec {logind_fd}<>"$session_dir/logind.in"
    # shellcheck disable=SC2016  # expanded by that shell
    start_as_user logind fake_logind sh -c 'exec "$0" <"$1"' "$session_dir/bin/fake_logind" \
        "$session_dir/logind.in"
    until grep -qs owner "$session_dir/logind.out"; do
        ((SECONDS < deadline)) || fail "the stand-in logind does not own its name"
        sleep 0.1
    done
}

# start_swayidle ARGS...: swayidle -w ARGS with its lock handler
# 'swaylock -f' as the user; waits until it listens to logind (its line on
# idle timeouts comes after it has asked logind for the Lock signal).
start_swayidle() {
    start_as_user swayidle swayidle swayidle -d -w "$@" lock "swaylock -f -C $swaylock_config"
    local deadline=$((SECONDS + 10))
    until grep -q "Enable idle timeouts" "$session_dir/swayidle.err"; do
        ((SECONDS < deadline)) || fail "swayidle does not listen to logind: $(tail -n 5 "$session_dir/swayidle.err")"
        sleep 0.1
    done
}

# swaylock_pids: this case's swaylock processes (swaylock -f leaves its parent).
swaylock_pids() { pgrep -f -- "^swaylock -f -C $swaylock_config\$" || true; }

# lock_requested_at: the wall clock (ns) at which the stand-in logind sent
# the last Lock; waits up to 10 s for one.
lock_requested_at() {
    local deadline=$((SECONDS + 10))
    until grep -q "^lock requested at " "$session_dir/logind.out"; do
        ((SECONDS < deadline)) || fail "no lock reached logind: $(tail -n 3 "$session_dir/idle.err")"
        sleep 0.05
    done
    sed -n 's/^lock requested at //p' "$session_dir/logind.out" | tail -n 1
}

# expect_saver_gone_after_lock SAVER LOCK_NS: the saver ends within 1 s of the
# lock; prints the time it took.
expect_saver_gone_after_lock() {
    wait_gone "$1" "$2" 10 || fail "the saver $1 still runs 10 s after the lock"
    echo "lock -> saver gone: $gone_ms ms"
    ((gone_ms <= 1000)) || fail "the saver ended $gone_ms ms after the lock, not within 1 s"
}

# wait_lock_screen NAME: swaylock runs (its pid in swaylock_pid, and ended at
# the end) and its colour fills the output within 10 s.
wait_lock_screen() {
    local deadline=$((SECONDS + 10)) share=0
    until swaylock_pid="$(swaylock_pids | head -n 1)" && [[ -n "$swaylock_pid" ]]; do
        ((SECONDS < deadline)) || fail "no swaylock: $(tail -n 5 "$session_dir/swayidle.err")"
        sleep 0.1
    done
    on_exit "kill $swaylock_pid"
    while true; do
        shot="$(screenshot "$1")"
        share="$(colour_share "$shot" "$lock_colour")"
        ((share >= 99)) && return 0
        ((SECONDS < deadline)) || fail "swaylock's colour fills $share% of the output ($shot)"
        sleep 0.25
    done
}

# started_at PID: when the process started, on the wall clock in ns (to the
# kernel's clock tick).
started_at() {
    local stat ticks now uptime
    stat="$(cat "/proc/$1/stat")"
    # The 22nd field, in clock ticks since boot; the fields after the
    # command's closing parenthesis start at the 3rd.
    ticks="$(awk '{ print $20 }' <<<"${stat##*) }")"
    now=${EPOCHREALTIME/./}
    read -r uptime _ </proc/uptime
    # The boot on the wall clock, to the hundredth of a second /proc/uptime gives.
    echo $((now * 1000 - ${uptime/./} * 10000000 + ticks * (1000000000 / $(getconf CLK_TCK))))
}

# expect_lock_screen_stays SECONDS NAME: for that long, every picture of the
# output is swaylock's, never the plasma.
expect_lock_screen_stays() {
    local until=$((SECONDS + $1)) share
    while ((SECONDS < until)); do
        shot="$(screenshot "$2")"
        share="$(colour_share "$shot" "$lock_colour")"
        ((share >= 99)) || fail "swaylock's colour fills only $share% of the output ($shot):" \
            "$(tail -n 5 "$session_dir/idle.err")"
        sleep 0.25
    done
}

case "$case_name" in
sway)
    start_sway "output HEADLESS-1 mode 1024x768 position 0 0" 1
    start_as_user inhibitor idle_inhibitor "$session_dir/bin/idle_inhibitor"
    inhibitor_pid="$last_pid"
    for _ in $(seq 50); do
        grep -q inhibiting "$session_dir/inhibitor.out" && break
        sleep 0.1
    done
    grep -q inhibiting "$session_dir/inhibitor.out" || fail "the inhibitor's window was not shown"
    start_idle
    expect_source org-kde-kwin-idle
    # Twice the idle time and more: held back by the window's inhibitor.
    expect_no_saver 8
    end_process "$inhibitor_pid"
    saver="$(wait_saver "$start_seconds")"
    wait_plasma idle-sway 10 || fail "no plasma on the output ($shot: $colours colours)"
    sleep "$grace_seconds"
    # On a loaded machine the grace (counted in window messages) may last
    # longer: a key again now and then until it ends.
    end_after_grace "$saver" as_user wtype -s 300 x || true
    expect_saver_ends "$saver" "a key after the grace"
    saver="$(wait_saver "$start_seconds")"
    expect_both_end "$saver"
    ;;
sway_rearm)
    start_sway "output HEADLESS-1 mode 1024x768 position 0 0" 1
    start_idle
    expect_source org-kde-kwin-idle
    saver="$(wait_saver "$start_seconds")"
    start_as_user inhibitor idle_inhibitor "$session_dir/bin/idle_inhibitor"
    inhibitor_pid="$last_pid"
    deadline=$((SECONDS + 10))
    until grep -q inhibiting "$session_dir/inhibitor.out"; do
        ((SECONDS < deadline)) || fail "the inhibitor's window was not shown"
        sleep 0.1
    done
    sleep "$grace_seconds"
    end_after_grace "$saver" as_user wtype -s 300 x || true
    expect_saver_ends "$saver" "a key after the grace"
    # Held back while the window inhibits; once it is gone, with nothing
    # touched, a whole idle stretch brings the saver back.
    expect_no_saver 5
    end_process "$inhibitor_pid"
    saver="$(wait_saver "$start_seconds")"
    echo "the saver came back with no input after the inhibitor closed"
    expect_both_end "$saver"
    ;;
sway_lock)
    start_sway "output HEADLESS-1 mode 1024x768 position 0 0" 1
    start_logind
    start_swayidle
    start_idle
    expect_source org-kde-kwin-idle
    expect_logged "^glimmora-idle: guard: logind" "logind guard"
    saver="$(wait_saver "$start_seconds")"
    wait_plasma sway-lock-saver 10 || fail "no plasma on the output ($shot: $colours colours)"
    # Locked the recommended way: logind tells swayidle, whose handler
    # starts swaylock, and glimmora-idle, which ends its saver.
    as_user loginctl lock-session || fail "loginctl lock-session failed"
    expect_saver_gone_after_lock "$saver" "$(lock_requested_at)"
    wait_lock_screen sway-lock-locked
    # Nobody touches the lock screen: no saver for twice the idle time.
    expect_no_saver 7
    # Keys go to swaylock, which shows its indicator over its colour (a
    # new virtual keyboard may lose its first key: typed again until seen).
    deadline=$((SECONDS + 20))
    while true; do
        last_key=$(date +%s%N)
        as_user wtype -P x -s 300 -p x
        shot="$(screenshot sway-lock-typed)"
        # swaylock alone is one colour; the indicator is a few per cent more.
        (($(colour_count "$shot") > 1)) && break
        ((SECONDS < deadline)) || fail "keys never reached swaylock ($shot)"
    done
    [[ -z "$(session_savers)" ]] || fail "a saver runs while the session is locked"
    # Unlocked (the password taken): swaylock ends. The saver comes only
    # after a whole idle stretch from the last key.
    end_process "$swaylock_pid"
    until=$((last_key + 3000000000))
    while (($(date +%s%N) < until)); do
        if [[ -n "$(session_savers)" ]]; then
            (($(date +%s%N) >= until)) && break
            fail "a saver started within 3 s of the last key: $(tail -n 5 "$session_dir/idle.err")"
        fi
        sleep 0.1
    done
    saver="$(wait_saver "$start_seconds")"
    wait_plasma sway-lock-unlocked 10 || fail "no plasma after the unlock ($shot: $colours colours)"
    expect_both_end "$saver"
    ;;
sway_locked_first)
    start_sway "output HEADLESS-1 mode 1024x768 position 0 0" 1
    start_logind
    start_idle
    expect_source org-kde-kwin-idle
    # swayidle's timeout locks after 1 s idle, before glimmora-idle's 3 s.
    start_swayidle timeout 1 "loginctl lock-session"
    lock_requested_at >/dev/null
    wait_lock_screen sway-first-locked
    # glimmora-idle's idle stretch passes and more; the output stays
    # swaylock's, and no saver runs beneath it either (swaylock never sets
    # LockedHint: logind's Lock holds the saver back until input is seen).
    expect_lock_screen_stays 8 sway-first-idle
    beneath="$(session_savers)"
    [[ -z "$beneath" ]] || fail "a saver (process $beneath) runs beneath swaylock"
    expect_logged "held back: logind: the session was locked" "the lock holding the saver back"
    ;;
sway_lock_after)
    start_sway "output HEADLESS-1 mode 1024x768 position 0 0" 1
    start_logind
    start_swayidle
    # Long enough to see the plasma first on a loaded machine.
    idle_options=(--lock-after 8)
    start_idle
    saver="$(wait_saver "$start_seconds")"
    started="$(started_at "$saver")"
    wait_plasma sway-lock-after-saver 10 || fail "no plasma on the output ($shot: $colours colours)"
    locked_at="$(lock_requested_at)"
    shown_ms=$(((locked_at - started) / 1000000))
    echo "the saver showed for about $shown_ms ms before the lock was asked for"
    ((shown_ms >= 7900)) || fail "the lock was asked for $shown_ms ms after the saver started, before 8 s"
    expect_saver_gone_after_lock "$saver" "$locked_at"
    wait_lock_screen sway-lock-after-locked
    ;;
kwin)
    command -v kwin_wayland >/dev/null || skip "no kwin_wayland (Debian package kwin-wayland)"
    # The installed binary has file capabilities this machine will not
    # execute; a copy has none. Its Qt platform plugin loads only in a
    # program of that name.
    mkdir "$session_dir/kwin"
    cp /usr/bin/kwin_wayland "$session_dir/kwin/kwin_wayland"
    start_in_bus_session kwin kwin_wayland "$session_dir/kwin/kwin_wayland" --virtual --width 1280 --height 720 \
        --no-lockscreen --no-global-shortcuts --socket wl-idle
    start_idle WAYLAND_DEBUG=1
    expect_source ext-idle-notify-v1
    saver="$(wait_saver "$start_seconds")"
    notification='ext_idle_notification_v1@[0-9]+'
    expect_logged "ext_idle_notifier_v1@[0-9]+\.get_idle_notification\(new id $notification, 3000, wl_seat@" \
        "idle notification asked for 3000 ms"
    expect_logged "$notification\.idled\(\)" "idled event"
    # The saver's own exchange: its layer surface at the output's size, and
    # frames shown.
    expect_logged "zwlr_layer_surface_v1@[0-9]+\.configure\([0-9]+, 1280, 720\)" "layer surface at 1280x720"
    expect_logged "wl_callback@[0-9]+\.done\(" "frame shown"
    as_user "$session_dir/bin/user_activity" || fail "no activity through KDE's idle protocol"
    for _ in $(seq 50); do
        grep -Eq "$notification\.resumed\(\)" "$session_dir/idle.err" && break
        sleep 0.1
    done
    expect_logged "$notification\.resumed\(\)" "resumed event after activity"
    # Activity is no input to the saver's surface: it ends as by a key.
    kill -TERM "$saver"
    wait_end "$saver" 5 || fail "the saver $saver still runs after SIGTERM"
    saver="$(wait_saver "$start_seconds")"
    (($(grep -Ec "$notification\.idled\(\)" "$session_dir/idle.err") >= 2)) || fail "no second idled event"
    expect_both_end "$saver"
    # The compositor going: the daemon ends with one line saying so.
    start_idle
    end_process "$compositor_pid"
    wait_end "$idle_pid" 5 || fail "glimmora-idle still runs 5 s after the compositor ended"
    expect_logged "^glimmora-idle: the Wayland compositor went away" "line on the compositor's end"
    ;;
mutter)
    command -v mutter >/dev/null || skip "no mutter (Debian package mutter)"
    start_in_bus_session mutter mutter mutter --headless --wayland --no-x11 --virtual-monitor 1280x720 \
        --wayland-display wl-idle
    # What goes over the bus between the daemon and the idle monitor.
    start_as_user monitor dbus-monitor dbus-monitor "interface='org.gnome.Mutter.IdleMonitor'"
    # Only once it watches: the daemon adds its watches as it starts. The
    # bus takes its name away (NameLost) when it becomes a monitor.
    deadline=$((SECONDS + 10))
    until grep -q "member=NameLost" "$session_dir/monitor.out"; do
        ((SECONDS < deadline)) || fail "dbus-monitor did not start watching the bus"
        sleep 0.1
    done
    start_idle WAYLAND_DEBUG=1
    expect_source mutter-idle-monitor
    saver="$(wait_saver "$start_seconds")"
    expect_logged "xdg_toplevel@[0-9]+\.set_fullscreen\(" "full-screen toplevel"
    expect_logged "xdg_toplevel@[0-9]+\.configure\(1280, 720," "toplevel configured at 1280x720"
    sleep "$grace_seconds"
    end_after_grace "$saver" mutter_input || true
    expect_saver_ends "$saver" "input after the grace"
    saver="$(wait_saver "$start_seconds")"
    for what in "member=AddIdleWatch" "member=AddUserActiveWatch" "member=WatchFired"; do
        grep -q "$what" "$session_dir/monitor.out" || fail "no $what on the bus"
    done
    expect_both_end "$saver"
    ;;
mutter_inhibit)
    command -v mutter >/dev/null || skip "no mutter (Debian package mutter)"
    start_in_bus_session mutter mutter mutter --headless --wayland --no-x11 --virtual-monitor 1280x720 \
        --wayland-display wl-idle
    start_manager
    start_idle
    expect_source mutter-idle-monitor
    expect_logged "^glimmora-idle: guard: org.gnome.SessionManager" "session inhibit guard"
    # Idle after 3 s; held back until the inhibitor goes, 10 s after it came.
    expect_held_until_released
    # Mutter's idle monitor honours the inhibitor too (no idle comes while it
    # lasts); where one does come, the daemon's guard must have held back.
    if grep -q "^glimmora-idle: idle" "$session_dir/idle.err"; then
        expect_logged "held back: org.gnome.SessionManager: an application asked GNOME's session to stay awake" \
            "hold-back line"
    fi
    saver="$(wait_saver "$start_seconds")"
    expect_both_end "$saver"
    ;;
gnome_x11)
    start_screen 640x480
    start_as_user bus dbus-daemon dbus-daemon --session --nofork --address="unix:path=$runtime_dir/bus"
    for _ in $(seq 50); do
        [[ -S "$runtime_dir/bus" ]] && break
        sleep 0.1
    done
    [[ -S "$runtime_dir/bus" ]] || fail "the session bus did not start"
    daemon_environment+=(DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime_dir/bus")
    start_manager
    start_idle
    expect_source x11-screensaver
    expect_held_until_released
    expect_logged "held back: org.gnome.SessionManager: an application asked GNOME's session to stay awake" \
        "hold-back line"
    saver="$(wait_saver 5)"
    expect_both_end "$saver"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS ($case_name)"
