#!/usr/bin/env bash
# glimmora-idle in whole desktops that blank and lock by themselves, each case
# in a desktop of its own run by the unprivileged user:
#
#   desktops_test.sh CASE TESTS_DIR GLIMMORA GLIMMORA_IDLE
#     (TESTS_DIR holds the helpers: glimmora_idle_fake_logind,
#     glimmora_idle_bus_client, glimmora_mutter_input, glimmora_user_activity)
#
#   gnome_blank     GNOME Shell 43 headless under gnome-session, with gsd's
#           power and screen-saver proxy daemons, GNOME's defaults but
#           idle-delay 90 s: glimmora-idle without --after shows the saver a
#           minute after the last input, before GNOME's blank; when GNOME
#           blanks (org.gnome.ScreenSaver's ActiveChanged) and locks
#           (logind's LockedHint, set by the shell), the saver is gone within
#           1 s; input under the lock and a whole idle stretch after it start
#           no saver over the lock screen
#   gnome_handover  the same session without the proxy, idle-delay 20 s once
#           the name is handed over:
#           glimmora-idle serves org.freedesktop.ScreenSaver and takes a
#           film's inhibitor; gsd-screensaver-proxy starts late and queues for
#           the name: it owns it within a few seconds, the inhibitor is passed
#           on (GNOME's session manager lists it) and GNOME does not blank
#           while it is held; once its client is gone, the saver comes after
#           its 12 s and GNOME's blank after 20 s ends it within 1 s
#   kwin_lock       KWin 5.27 with its real lock screen (a stand-in greeter, in
#           a mount namespace of the test's own, holds the lock until the test
#           lets it go): glimmora-idle --after 3 starts the saver; Lock on
#           KWin's org.freedesktop.ScreenSaver ends it within 1 s of the lock
#           beginning (KWin's AboutToLock);
#           activity and a whole idle stretch under the lock start no saver;
#           after the unlock, none until a whole new idle stretch
#
# Each case prints the time from the desktop's blank or lock to the saver's
# end, and its wake-ups had it outlived the lock (it should be gone).
set -euo pipefail
case_name="$1"
tests_dir="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../lib/session.sh
source "$here/../lib/session.sh"
# shellcheck source=../lib/daemon_user.sh
source "$e2e_lib/daemon_user.sh"

if [[ "$case_name" == kwin_lock ]]; then
    command -v kwin_wayland >/dev/null || skip "no kwin_wayland (Debian package kwin-wayland)"
    # KWin starts its lock screen's greeter from this fixed path; a stand-in
    # takes its place in a mount namespace of the test's own.
    greeter_path=/usr/lib/x86_64-linux-gnu/libexec/kscreenlocker_greet
    [[ -f "$greeter_path" ]] || skip "no KWin lock screen greeter at $greeter_path"
    [[ "$(id -u)" == 0 ]] || skip "the stand-in greeter needs a mount namespace, which needs root"
    run_in_private_mounts "$@"
fi

# shellcheck source=../wayland/sway_session.sh
source "$here/../wayland/sway_session.sh"

# Copies of the session's own, side by side as installed (the daemon starts
# the glimmora beside it), so this session's processes are told apart from
# those of other tests running at the same time as the same user.
mkdir "$session_dir/bin"
cp "$3" "$session_dir/bin/glimmora"
cp "$4" "$session_dir/bin/glimmora-idle"
glimmora="$session_dir/bin/glimmora"
for helper in idle_fake_logind:fake_logind idle_bus_client:bus_client mutter_input:mutter_input \
    user_activity:user_activity; do
    [[ -x "$tests_dir/glimmora_${helper%%:*}" ]] || fail "no helper $tests_dir/glimmora_${helper%%:*}"
    cp "$tests_dir/glimmora_${helper%%:*}" "$session_dir/bin/${helper#*:}"
done
idle_pid=""

# now_ns: the wall clock in nanoseconds (dbus-monitor stamps its lines with it).
now_ns() { date +%s%N; }

# seconds_between FROM_NS TO_NS: the time between, as seconds with three places.
seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }

# gone PID: true once the process has ended (a zombie counts as ended). Read
# from /proc without starting a program, so that the moment is seen closely.
gone() {
    local state=""
    [[ -r "/proc/$1/stat" ]] || return 0
    read -r _ _ state _ <"/proc/$1/stat" 2>/dev/null || return 0
    [[ "$state" == Z ]]
}

# shellcheck source=../lib/idle_savers.sh
source "$e2e_lib/idle_savers.sh"

# wait_logged PATTERN SECONDS WHAT: waits for a line of the daemon matching
# the extended regular expression; fails naming WHAT when none comes.
wait_logged() {
    local deadline=$((SECONDS + $2))
    until grep -Eq "$1" "$session_dir/idle.err"; do
        ((SECONDS < deadline)) || fail "no $3 within $2 s (no line matches $1)"
        alive "$idle_pid" || fail "glimmora-idle ended"
        sleep 0.1
    done
}

# start_idle ARGS...: glimmora-idle --verbose ARGS as the user; its pid in
# idle_pid, its lines in idle.err. Waits for its start line.
start_idle() {
    start_as_user idle glimmora-idle "$session_dir/bin/glimmora-idle" --verbose "$@"
    idle_pid="$last_pid"
    wait_logged "^glimmora-idle: watching " 20 "start line"
}

# bus ARGS...: gdbus as the user on the session bus (the desktop's); its
# answer on standard output.
bus() { as_user gdbus "$@"; }

# name_owner NAME: the unique name that owns NAME on the session bus, empty
# when nobody does.
name_owner() {
    bus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetNameOwner "$1" 2>/dev/null | sed -n "s/^('\(.*\)',)$/\1/p"
}

# owner_pid NAME: the process that owns NAME on the session bus, empty when
# nobody does.
owner_pid() {
    local owner
    owner="$(name_owner "$1")"
    [[ -n "$owner" ]] || return 0
    bus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetConnectionUnixProcessID "$owner" 2>/dev/null |
        sed -n 's/^(uint32 \([0-9]*\),)$/\1/p'
}

# wait_owner NAME SECONDS: waits until somebody owns NAME on the session bus.
wait_owner() {
    local deadline=$((SECONDS + $2))
    until [[ -n "$(name_owner "$1")" ]]; do
        ((SECONDS < deadline)) || fail "nobody owns $1 on the session bus after $2 s"
        sleep 0.2
    done
}

# start_monitor RULE...: dbus-monitor as the user on the session bus, its lines
# (stamped with the wall clock) in monitor.out; waits until it watches.
start_monitor() {
    start_as_user monitor dbus-monitor dbus-monitor "$@"
    # The bus takes its name away (NameLost) when it becomes a monitor.
    local deadline=$((SECONDS + 10))
    until grep -q "member=NameLost" "$session_dir/monitor.out"; do
        ((SECONDS < deadline)) || fail "dbus-monitor did not start watching the bus"
        sleep 0.1
    done
}

# signal_time MEMBER VALUE: the wall clock (ns) of the first signal MEMBER the
# monitor saw whose first argument is the boolean VALUE (with VALUE empty,
# whatever it carries); empty when none.
signal_time() {
    awk -v member="member=$1" -v value="$2" '
        function found() { split(stamp, s, "."); printf "%s%s\n", s[1], substr(s[2] "000000000", 1, 9); exit }
        /^signal / {
            stamp = ""
            if (index($0, member " ") || substr($0, length($0) - length(member) + 1) == member) {
                split($2, t, "="); stamp = t[2]
                if (value == "") found()
            }
            next
        }
        stamp != "" && $1 == "boolean" && $2 == value { found() }
        { stamp = "" }' "$session_dir/monitor.out"
}

# wait_signal MEMBER VALUE SECONDS: the stamp of that signal once the monitor
# has seen it; fails when it does not come within SECONDS.
wait_signal() {
    local stamp deadline=$((SECONDS + $3))
    while true; do
        stamp="$(signal_time "$1" "$2")"
        [[ -n "$stamp" ]] && { echo "$stamp"; return 0; }
        ((SECONDS < deadline)) || fail "no $1($2) on the bus within $3 s"
        sleep 0.1
    done
}

# watch_saver_end PID SECONDS: the wall clock (ns) at which the saver was seen
# gone, looked at every 20 ms; fails when it outlives SECONDS.
watch_saver_end() {
    local deadline=$((SECONDS + $2))
    until gone "$1"; do
        ((SECONDS < deadline)) || fail "the saver $1 still runs after $2 s"
        sleep 0.02
    done
    now_ns
}

# report_cover_end WHAT COVERED_NS GONE_NS SAVER: prints the time from the
# desktop covering the screen (WHAT) to the saver's end; fails beyond 1 s.
report_cover_end() {
    local took
    took="$(seconds_between "$2" "$3")"
    echo "measured: $1 -> the saver gone: $took s"
    if awk -v t="$took" 'BEGIN { exit !(t > 1.0) }'; then
        fail "the saver ended $took s after $1, more than 1 s"
    fi
}

# expect_saver_gone_under PID WHAT: the saver must be gone; were it still
# there, its wake-ups over 3 s are measured and the case fails with them.
expect_saver_gone_under() {
    if gone "$1"; then
        echo "measured: wake-ups of the saver under $2: none (it is gone)"
        return 0
    fi
    local wakeups
    wakeups="$(context_switches_in "$1" 3)"
    echo "measured: wake-ups of the saver under $2: $wakeups in 3 s"
    fail "the saver $1 still runs under $2 ($wakeups wake-ups in 3 s)"
}

# expect_no_saver_until_logged PATTERN COUNT SECONDS WHAT: no saver starts
# until the daemon has logged more than COUNT lines matching PATTERN (and for
# 2 s more, for a start it decided on just then); fails naming WHAT when no
# such line comes within SECONDS.
expect_no_saver_until_logged() {
    local deadline=$((SECONDS + $3)) until_at=""
    while true; do
        [[ -z "$(session_savers)" ]] ||
            fail "a saver started: $(grep -v '^$' "$session_dir/idle.err" | tail -n 5)"
        if [[ -z "$until_at" ]] && (($(count_logged "$1") > $2)); then
            until_at=$((SECONDS + 2))
        fi
        [[ -n "$until_at" ]] && ((SECONDS >= until_at)) && return 0
        ((SECONDS < deadline)) || fail "no $4 within $3 s (no new line matches $1)"
        alive "$idle_pid" || fail "glimmora-idle ended"
        sleep 0.1
    done
}

# count_logged PATTERN: how many of the daemon's lines match.
count_logged() { grep -Ec "$1" "$session_dir/idle.err" || true; }

# ---------------------------------------------------------------------------
# GNOME Shell 43, headless, in a session of gnome-session

gnome_display=wl-gnome

# start_gnome IDLE_DELAY COMPONENT...: a private system bus with the stand-in
# logind and display manager, then, in a dbus-run-session of its own,
# gnome-session with a session of the test's own: the shell headless and the
# gsd daemons named, GNOME's idle-delay set to IDLE_DELAY seconds in the
# user's own settings. Returns once the shell answers, its screen shield
# is there and every daemon named has taken its name.
start_gnome() {
    local delay="$1" components="" component
    shift
    for component in "$@"; do components+="org.gnome.SettingsDaemon.$component;"; done
    [[ -d /run/systemd/seats ]] ||
        skip "GNOME Shell offers its lock only where /run/systemd/seats exists (a logind machine)"
    [[ -x /usr/libexec/gsd-power && -x /usr/libexec/gsd-screensaver-proxy ]] ||
        skip "no gsd-power or gsd-screensaver-proxy (Debian package gnome-settings-daemon)"
    command -v gjs >/dev/null || skip "no gjs (Debian package gjs), which GNOME Shell's services need"

    # The system bus: logind and the display manager answer there.
    cat >"$session_dir/system-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$runtime_dir/system_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
EOF
    start_as_user system-bus dbus-daemon dbus-daemon --config-file="$session_dir/system-bus.conf" --nofork
    local deadline=$((SECONDS + 10))
    until [[ -S "$runtime_dir/system_bus" ]]; do
        ((SECONDS < deadline)) || fail "the system bus did not start"
        sleep 0.1
    done
    daemon_environment+=(DBUS_SYSTEM_BUS_ADDRESS="unix:path=$runtime_dir/system_bus")
    # The stand-in reads lines until its input ends: a FIFO held open here.
    mkfifo "$session_dir/logind.in"
    # shellcheck disable=SC2034  # held open for the stand-in, never written
    exec {logind_fd}<>"$session_dir/logind.in"
    # shellcheck disable=SC2016  # expanded by that shell
    start_as_user logind fake_logind sh -c 'exec "$0" --display-manager <"$1"' \
        "$session_dir/bin/fake_logind" "$session_dir/logind.in"
    deadline=$((SECONDS + 10))
    until grep -q owner "$session_dir/logind.out"; do
        ((SECONDS < deadline)) || fail "the stand-in logind did not start"
        sleep 0.1
    done

    # The session: its own file, the shell's own entry (the installed one
    # starts a shell for a real seat), and no other autostart programs.
    local config="$user_dir/config" data="$user_dir/data"
    mkdir -p "$config/gnome-session/sessions" "$data/applications" "$user_dir/autostart"
    printf '%s\n' "[GNOME Session]" "Name=Glimmora's test session" \
        "RequiredComponents=glimmora-test-shell;$components" \
        >"$config/gnome-session/sessions/glimmora-test.session"
    printf '%s\n' "[Desktop Entry]" "Type=Application" "Name=GNOME Shell, headless" \
        "Exec=gnome-shell --headless --wayland --no-x11 --virtual-monitor 1280x720 --wayland-display $gnome_display" \
        "X-GNOME-Autostart-Phase=DisplayServer" "X-GNOME-Provides=panel;windowmanager;" \
        "X-GNOME-Autostart-Notify=true" "X-GNOME-AutoRestart=false" \
        >"$data/applications/glimmora-test-shell.desktop"
    give_to_daemon_user "$user_dir"
    daemon_environment+=(XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" XDG_CURRENT_DESKTOP=GNOME
        XDG_SESSION_TYPE=wayland XDG_SESSION_ID=1 LIBGL_ALWAYS_SOFTWARE=1)
    local address_file="$user_dir/bus-address"
    # The whole desktop in a process session of its own, so that what
    # outlives gnome-session (a shell hung at its start, say) ends with the
    # case rather than running on.
    # shellcheck disable=SC2016  # expanded by that shell
    start_as_user gnome gnome-session-b setsid dbus-run-session -- sh -c '
        echo "$DBUS_SESSION_BUS_ADDRESS" >"$0"
        gsettings set org.gnome.desktop.session idle-delay "$1" || exit 1
        exec gnome-session --builtin --session=glimmora-test --autostart="$2" --disable-acceleration-check' \
        "$address_file" "$delay" "$user_dir/autostart"
    compositor_pid="$last_pid"
    gnome_sid="$(ps -o sid= -p "$compositor_pid" | tr -d ' ')"
    [[ -n "$gnome_sid" ]] || fail "gnome-session ended at start"
    [[ "$gnome_sid" != "$(ps -o sid= -p $$ | tr -d ' ')" ]] ||
        fail "gnome-session is not in a process session of its own"
    on_exit end_gnome_session
    watch_shell_forks &
    on_exit "kill $!"
    deadline=$((SECONDS + 20))
    until [[ -s "$address_file" ]]; do
        ((SECONDS < deadline)) || fail "the session bus did not start"
        sleep 0.1
    done
    daemon_environment+=(WAYLAND_DISPLAY="$gnome_display" DBUS_SESSION_BUS_ADDRESS="$(cat "$address_file")")
    # The shell's start on a busy machine takes a while.
    deadline=$((SECONDS + 120))
    until [[ -S "$runtime_dir/$gnome_display" && -n "$(name_owner org.gnome.Shell.ScreenShield)" ]]; do
        ((SECONDS < deadline)) || fail "GNOME Shell did not start within 120 s"
        alive "$compositor_pid" || fail "gnome-session ended at start"
        sleep 0.5
    done
    [[ "$(as_user gsettings get org.gnome.desktop.session idle-delay)" == "uint32 $delay" ]] ||
        fail "GNOME's idle-delay is not $delay s in the test's own settings"
    for component in "$@"; do
        case "$component" in
        Power) wait_owner org.gnome.SettingsDaemon.Power 60 ;;
        ScreensaverProxy) wait_owner org.freedesktop.ScreenSaver 60 ;;
        esac
    done
    # What the blank looks like on the bus: the shield (re-announced under
    # org.gnome.ScreenSaver) and the monitors' power.
    start_monitor "type='signal',interface='org.gnome.ScreenSaver'" \
        "type='signal',path='/org/gnome/Mutter/DisplayConfig'"
    echo "GNOME Shell 43 ready after $SECONDS s of the case"
}

# end_gnome_session: ends gnome-session, then whatever of its desktop is left.
end_gnome_session() {
    end_process "$compositor_pid"
    pkill -KILL -s "$gnome_sid" 2>/dev/null || true
}

# watch_shell_forks: ends any child of GNOME Shell that is still the shell 2 s
# after its fork. The shell starts its input method daemon with a callback
# in JavaScript run between fork and exec; in a process of many threads that
# child now and then waits for ever on a lock another thread held at the
# fork, and the shell waits for it, deaf to the bus, so the desktop never
# comes up. Once the child is gone the shell reads its start as done and
# goes on. Nothing of glimmora-idle's is started that way.
watch_shell_forks() {
    local listing pid ppid age name
    local -A names
    while sleep 0.5; do
        # One listing a look: names by pid, then the shell's children in it.
        listing="$(ps -o pid=,ppid=,etimes=,comm= -s "$gnome_sid" 2>/dev/null)" || continue
        names=()
        while read -r pid ppid age name; do names[$pid]="$name"; done <<<"$listing"
        while read -r pid ppid age name; do
            [[ "$name" == gnome-shell && "${names[$ppid]:-}" == gnome-shell && "$age" -ge 2 ]] ||
                continue
            echo "a child of GNOME Shell hung between fork and exec for ${age} s: ended" >&2
            kill -KILL "$pid" 2>/dev/null || true
        done <<<"$listing"
    done
}

# gnome_input: real input through Mutter's remote desktop interface; sets
# input_ns to the clock once it is in (the idle stretch starts there).
gnome_input() {
    as_user "$session_dir/bin/mutter_input" || fail "no input through Mutter's remote desktop interface"
    input_ns=$(now_ns)
}

# shield_active: GNOME's answer to org.gnome.ScreenSaver.GetActive.
shield_active() {
    bus call --session --dest org.gnome.ScreenSaver --object-path /org/gnome/ScreenSaver \
        --method org.gnome.ScreenSaver.GetActive 2>/dev/null
}

# idle_inhibited: GNOME's session manager says something inhibits idle (8).
idle_inhibited() {
    [[ "$(bus call --session --dest org.gnome.SessionManager --object-path /org/gnome/SessionManager \
        --method org.gnome.SessionManager.IsInhibited 8 2>/dev/null)" == "(true,)" ]]
}

# gnome_inhibitor_listed APP REASON: GNOME's session manager holds an
# inhibitor of idle for APP with REASON.
gnome_inhibitor_listed() {
    local path inhibitors
    inhibitors="$(bus call --session --dest org.gnome.SessionManager --object-path /org/gnome/SessionManager \
        --method org.gnome.SessionManager.GetInhibitors 2>/dev/null | grep -o "/org/gnome/SessionManager/Inhibitor[0-9]*")" ||
        return 1
    for path in $inhibitors; do
        [[ "$(bus call --session --dest org.gnome.SessionManager --object-path "$path" \
            --method org.gnome.SessionManager.Inhibitor.GetAppId 2>/dev/null)" == "('$1',)" ]] || continue
        [[ "$(bus call --session --dest org.gnome.SessionManager --object-path "$path" \
            --method org.gnome.SessionManager.Inhibitor.GetReason 2>/dev/null)" == "('$2',)" ]] || continue
        [[ "$(bus call --session --dest org.gnome.SessionManager --object-path "$path" \
            --method org.gnome.SessionManager.Inhibitor.GetFlags 2>/dev/null)" =~ ^\(uint32\ ([0-9]+),\)$ ]] ||
            continue
        ((BASH_REMATCH[1] & 8)) && return 0
    done
    return 1
}

# expect_gnome_blank_ends SAVER: GNOME blanks (ActiveChanged(true) of its
# shield) while the saver shows, and the saver is gone within 1 s of it.
# Sets blank_ns.
expect_gnome_blank_ends() {
    local gone_ns
    gone_ns="$(watch_saver_end "$1" 120)"
    blank_ns="$(wait_signal ActiveChanged true 10)"
    ((blank_ns < gone_ns + 500000000)) ||
        fail "the saver ended before GNOME blanked: $(grep -v '^$' "$session_dir/idle.err" | tail -n 5)"
    report_cover_end "GNOME's blank (ActiveChanged(true))" "$blank_ns" "$gone_ns"
    expect_saver_gone_under "$1" "GNOME's shield"
    wait_logged "GNOME blanked or locked the screen; ending the saver|the session locked.*; ending the saver|the monitors were switched off; ending the saver" \
        5 "line on GNOME's blank ending the saver"
    echo "the daemon: $(grep -E "; ending the saver" "$session_dir/idle.err" | tail -n 1)"
}

# ---------------------------------------------------------------------------
# KWin 5.27 with its lock screen

# start_kwin: a copy of kwin_wayland (the installed one carries file
# capabilities this machine refuses; its Qt platform plugin loads only in a
# program of that name) in a dbus-run-session of its own, with its lock
# screen, whose greeter is a stand-in: it holds the lock until the file
# $session_dir/unlock appears, then ends with status 0, which KWin takes as
# the user's unlock.
start_kwin() {
    cat >"$session_dir/greeter" <<EOF
#!/bin/sh
echo "greeter \$\$ started" >>"$user_dir/greeter.log"
until [ -e "$session_dir/unlock" ]; do sleep 0.1; done
echo "greeter \$\$ unlocks" >>"$user_dir/greeter.log"
exit 0
EOF
    chmod 755 "$session_dir/greeter"
    mount --bind "$session_dir/greeter" "$greeter_path" || skip "cannot put a stand-in greeter in place"
    mkdir "$session_dir/kwin"
    cp /usr/bin/kwin_wayland "$session_dir/kwin/kwin_wayland"
    local address_file="$user_dir/bus-address" deadline=$((SECONDS + 20))
    # No system bus: nothing of the machine's (its logind) answers for the
    # session; the lock is KWin's alone.
    daemon_environment+=(DBUS_SYSTEM_BUS_ADDRESS="unix:path=$runtime_dir/no-system-bus")
    # shellcheck disable=SC2016  # expanded by that shell
    start_as_user kwin kwin_wayland dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$0"; exec "$@"' \
        "$address_file" "$session_dir/kwin/kwin_wayland" --virtual --width 1280 --height 720 \
        --no-global-shortcuts --socket wl-kwin
    compositor_pid="$last_pid"
    until [[ -s "$address_file" && -S "$runtime_dir/wl-kwin" ]]; do
        ((SECONDS < deadline)) || fail "KWin made no Wayland socket within 20 s"
        alive "$compositor_pid" || fail "kwin_wayland ended at start"
        sleep 0.1
    done
    daemon_environment+=(WAYLAND_DISPLAY=wl-kwin DBUS_SESSION_BUS_ADDRESS="$(cat "$address_file")")
    wait_owner org.freedesktop.ScreenSaver 20
    [[ "$(owner_pid org.freedesktop.ScreenSaver)" == "$compositor_pid" ]] ||
        fail "org.freedesktop.ScreenSaver is not KWin's (its lock screen is off?)"
    start_monitor "type='signal',interface='org.freedesktop.ScreenSaver'" \
        "type='signal',interface='org.kde.screensaver'"
}

# kwin_activity: activity as KWin counts the user's (KDE's idle protocol);
# sets input_ns.
kwin_activity() {
    as_user "$session_dir/bin/user_activity" || fail "no activity through KDE's idle protocol"
    input_ns=$(now_ns)
}

# kwin_locked: KWin's answer to GetActive (its lock screen shows).
kwin_locked() {
    bus call --session --dest org.freedesktop.ScreenSaver --object-path /ScreenSaver \
        --method org.freedesktop.ScreenSaver.GetActive 2>/dev/null
}

case "$case_name" in
gnome_blank)
    start_gnome 90 Power ScreensaverProxy
    start_idle
    wait_logged "^glimmora-idle: GNOME's idle-delay blanks after 90s; watching for 1m$" 5 \
        "line on GNOME's idle-delay"
    wait_logged "^glimmora-idle: watching mutter-idle-monitor, starting $glimmora /s after 1m idle$" 5 \
        "start line with a minute"
    wait_logged "^glimmora-idle: guard: GNOME's screen$" 5 "GNOME screen guard"
    # The idle stretch starts with the last input.
    gnome_input
    saver="$(wait_saver 100)"
    shown_ns=$(now_ns)
    shown_after="$(seconds_between "$input_ns" "$shown_ns")"
    echo "measured: the saver showed $shown_after s after the last input"
    awk -v t="$shown_after" 'BEGIN { exit !(t >= 55) }' ||
        fail "the saver came $shown_after s after the last input, before the minute"
    [[ -z "$(signal_time ActiveChanged true)" && "$(shield_active)" == "(false,)" ]] ||
        fail "GNOME had blanked before the saver came"
    expect_gnome_blank_ends "$saver"
    blank_after="$(seconds_between "$input_ns" "$blank_ns")"
    echo "measured: GNOME blanked $blank_after s after the last input, $(seconds_between "$shown_ns" "$blank_ns") s after the saver came"
    awk -v t="$blank_after" 'BEGIN { exit !(t >= 85) }' ||
        fail "GNOME blanked $blank_after s after the last input, not at its idle-delay"
    # GNOME's defaults lock with the blank: the shell tells logind.
    deadline=$((SECONDS + 20))
    until grep -q "hint locked" "$session_dir/logind.out"; do
        ((SECONDS < deadline)) || fail "GNOME did not lock after its blank"
        sleep 0.1
    done
    echo "GNOME locked (LockedHint set by the shell)"
    # Under the lock: input wakes the lock screen, and a whole idle stretch
    # after it passes without a saver over it.
    idle_lines=$(count_logged "^glimmora-idle: idle$")
    held_pattern="^glimmora-idle: held back: "
    gnome_input
    expect_no_saver_until_logged "$held_pattern" "$(count_logged "$held_pattern")" 100 \
        "idle stretch held back under the lock"
    (($(count_logged "^glimmora-idle: idle$") > idle_lines)) || fail "no idle stretch was seen under the lock"
    echo "under the lock: $(grep -E "^glimmora-idle: held back: " "$session_dir/idle.err" | tail -n 1)"
    ;;
gnome_handover)
    # GNOME's own 5 minutes until the name is handed over; 20 s after.
    start_gnome 300 Power
    gnome_input
    start_idle --after 12
    wait_logged "^glimmora-idle: guard: org.freedesktop.ScreenSaver \(ours\)$" 5 "the name served by the daemon"
    [[ "$(owner_pid org.freedesktop.ScreenSaver)" == "$idle_pid" ]] ||
        fail "org.freedesktop.ScreenSaver is not glimmora-idle's before the proxy starts"
    # A film's inhibitor, taken from glimmora-idle; its client stays until
    # it is ended (its input, a FIFO held open here, never ends).
    mkfifo "$session_dir/film.in"
    # shellcheck disable=SC2034  # held open for the client, never written
    exec {film_fd}<>"$session_dir/film.in"
    # shellcheck disable=SC2016  # expanded by that shell
    start_as_user film bus_client sh -c 'exec "$0" inhibit player "a film" <"$1"' \
        "$session_dir/bin/bus_client" "$session_dir/film.in"
    film_pid="$last_pid"
    wait_logged "inhibited by :[0-9.]+ \(player: a film\)" 10 "the film's inhibitor taken"
    # GNOME's proxy starts late and queues for the name.
    proxy_start_ns=$(now_ns)
    start_as_user proxy gsd-screensaver /usr/libexec/gsd-screensaver-proxy
    proxy_pid="$last_pid"
    # A loaded machine may take many seconds to start the proxy and queue it.
    deadline=$((SECONDS + 40))
    until [[ "$(owner_pid org.freedesktop.ScreenSaver)" == "$proxy_pid" ]]; do
        ((SECONDS < deadline)) || fail "gsd-screensaver-proxy does not own org.freedesktop.ScreenSaver 40 s after its start: $(grep -c . "$session_dir/proxy.err" || true) lines from it"
        alive "$proxy_pid" || fail "gsd-screensaver-proxy ended"
        sleep 0.1
    done
    echo "measured: gsd-screensaver-proxy owned org.freedesktop.ScreenSaver $(seconds_between "$proxy_start_ns" "$(now_ns)") s after its start"
    wait_logged "another program waits for org.freedesktop.ScreenSaver; handing it over" 5 "line on the handover"
    wait_logged "passed 1 inhibitor\(s\) on to the new owner" 5 "line on the inhibitor passed on"
    # GNOME's session manager holds it now, as an inhibitor of idle.
    deadline=$((SECONDS + 10))
    until gnome_inhibitor_listed player "a film"; do
        ((SECONDS < deadline)) || fail "GNOME's session manager lists no idle inhibitor for the film"
        sleep 0.2
    done
    idle_inhibited || fail "GNOME's session manager says nothing inhibits idle"
    echo "GNOME's session manager lists the film's inhibitor of idle"
    as_user gsettings set org.gnome.desktop.session idle-delay 20 || fail "cannot set GNOME's idle-delay"
    # A whole idle-delay and more: GNOME does not blank, no saver comes.
    gnome_input
    held_until=$((SECONDS + 30))
    while ((SECONDS < held_until)); do
        [[ -z "$(signal_time ActiveChanged true)" ]] || fail "GNOME blanked while the film's inhibitor was held"
        [[ -z "$(session_savers)" ]] || fail "a saver started over the film's inhibitor"
        sleep 0.2
    done
    [[ "$(shield_active)" == "(false,)" ]] || fail "GNOME's shield is up while the film's inhibitor is held"
    echo "held: no blank and no saver for 30 s past the last input (idle-delay 20 s)"
    # The film's client goes (it leaves the bus): its inhibitor goes here
    # and at GNOME's.
    end_process "$film_pid"
    deadline=$((SECONDS + 10))
    while idle_inhibited; do
        ((SECONDS < deadline)) || fail "GNOME still inhibits idle 10 s after the film's client left"
        sleep 0.2
    done
    gnome_input
    saver="$(wait_saver 30)"
    echo "measured: the saver showed $(seconds_between "$input_ns" "$(now_ns)") s after the last input"
    expect_gnome_blank_ends "$saver"
    echo "measured: GNOME blanked $(seconds_between "$input_ns" "$blank_ns") s after the last input"
    ;;
kwin_lock)
    start_kwin
    start_idle --after 3
    wait_logged "^glimmora-idle: watching ext-idle-notify-v1, " 5 "the standard idle notification"
    wait_logged "^glimmora-idle: guard: org.freedesktop.ScreenSaver \(the desktop's\)$" 5 "KWin's name asked"
    saver="$(wait_saver 15)"
    [[ "$(kwin_locked)" == "(false,)" ]] || fail "KWin is locked before the test locked it"
    # The lock, as the session's own lock shortcut or a locker asks it.
    lock_ns=$(now_ns)
    as_user gdbus call --session --dest org.freedesktop.ScreenSaver --object-path /ScreenSaver \
        --method org.freedesktop.ScreenSaver.Lock >"$session_dir/lock.out" 2>&1 &
    lock_call=$!
    gone_ns="$(watch_saver_end "$saver" 30)"
    wait "$lock_call" || fail "KWin's Lock failed: $(cat "$session_dir/lock.out")"
    # KWin announces the lock as it begins (AboutToLock), and hides all but
    # its lock screen from then on; it says the lock screen shows
    # (ActiveChanged(true)) a second or more later.
    begun_ns="$(wait_signal AboutToLock "" 10)"
    locked_ns="$(wait_signal ActiveChanged true 10)"
    [[ "$(kwin_locked)" == "(true,)" ]] || fail "KWin does not say it is locked"
    grep -q "started" "$user_dir/greeter.log" || fail "KWin started no greeter"
    echo "measured: Lock called -> KWin's lock begun (AboutToLock): $(seconds_between "$lock_ns" "$begun_ns") s"
    echo "measured: Lock called -> KWin locked (ActiveChanged(true)): $(seconds_between "$lock_ns" "$locked_ns") s"
    echo "measured: Lock called -> the saver gone: $(seconds_between "$lock_ns" "$gone_ns") s"
    ((begun_ns < gone_ns + 500000000)) || fail "the saver ended before KWin began to lock"
    report_cover_end "KWin's lock begun (AboutToLock)" "$begun_ns" "$gone_ns"
    expect_saver_gone_under "$saver" "KWin's lock screen"
    wait_logged "the desktop is about to lock the screen; ending the saver" 5 "line on KWin's lock ending the saver"
    # Under the lock: activity, then a whole idle stretch, and no saver.
    idle_lines=$(count_logged "^glimmora-idle: idle$")
    held_pattern="^glimmora-idle: held back: org.freedesktop.ScreenSaver \(the desktop's\): the desktop's own screen saver is showing$"
    kwin_activity
    expect_no_saver_until_logged "$held_pattern" "$(count_logged "$held_pattern")" 20 \
        "idle stretch held back under the lock"
    (($(count_logged "^glimmora-idle: idle$") > idle_lines)) || fail "no idle stretch was seen under the lock"
    echo "under the lock: held back after an idle stretch"
    # The unlock: the greeter ends with status 0.
    touch "$session_dir/unlock"
    wait_signal ActiveChanged false 15 >/dev/null
    [[ "$(kwin_locked)" == "(false,)" ]] || fail "KWin still says it is locked"
    # The idle stretch that passed under the lock does not count: no saver
    # for twice the idle time after the unlock.
    quiet_until=$((SECONDS + 7))
    while ((SECONDS < quiet_until)); do
        [[ -z "$(session_savers)" ]] || fail "a saver came after the unlock without a new idle stretch"
        sleep 0.1
    done
    kwin_activity
    saver="$(wait_saver 15)"
    after="$(seconds_between "$input_ns" "$(now_ns)")"
    echo "measured: after the unlock, the saver came $after s after new activity"
    awk -v t="$after" 'BEGIN { exit !(t >= 2.5) }' || fail "the saver came $after s after activity, before its 3 s"
    kill -TERM "$idle_pid"
    wait_end "$idle_pid" 5 || fail "glimmora-idle still runs 5 s after SIGTERM"
    wait_end "$saver" 5 || fail "the saver $saver still runs 5 s after glimmora-idle ended"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS ($case_name)"
