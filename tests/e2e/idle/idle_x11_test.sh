#!/usr/bin/env bash
# glimmora-idle on a virtual X screen (MIT-SCREEN-SAVER), one case per run:
#   idle_x11_test.sh cli     IDLE CLIENT  refusals: their status and one line (no runtime
#                                         folder among them); one instance per session,
#                                         whatever the display's spelling; the version
#   idle_x11_test.sh cycle   IDLE CLIENT  the saver (its plasma) after 3 s idle; a key after
#                                         its grace ends it and the next idle stretch starts
#                                         it again; SIGTERM ends the daemon and the saver
#   idle_x11_test.sh inhibit IDLE CLIENT  with no desktop it owns org.freedesktop.ScreenSaver:
#                                         an Inhibit holds the saver back until UnInhibit,
#                                         and until the inhibiting client is killed
#   idle_x11_test.sh desktop IDLE CLIENT DESKTOP
#                                         where the desktop owns that name, it is asked:
#                                         no start while its GetActive says its saver shows
#   idle_x11_test.sh locked  IDLE CLIENT DESKTOP LOGIND
#                                         never while logind says the session is locked
#   idle_x11_test.sh CASE IDLE CLIENT DESKTOP LOGIND BUS_CLIENT, where CASE is:
#     forged     signals that only the bus may send, sent by a client, drop no
#                inhibitor and take no name away
#     name       the name taken by another program and given back: what was
#                held stays held, and Inhibit works again
#     hung       a hung logind and session manager: the decision is bounded,
#                and an Inhibit sent while it waits holds the saver back
#     bus_gone   the session bus going away ends glimmora-idle: one line, status 3
#     limits     a cap per client and in all; callers' text on one escaped line
#     interface  GetActive, SetActive, GetActiveTime, SimulateUserActivity,
#                ActiveChanged, one answer for foreign and unknown cookies
#     lock       Lock asks logind; the session's Lock ends the saver, and
#                SetActive never starts it over a locked session
#     xdg        xdg-screensaver suspend (its D-Bus way, through dbus-send)
#                holds the saver back until the window it names is gone
#     blank      without --after, a minute before the X server's own blank; a
#                given --after not shorter than it gets one line
#     lock_after --lock-after asks logind to lock; the lock ends the saver, or
#                it ends with a line where nothing locks
#     handover   a desktop's proxy that queues for the name gets it, with the
#                inhibitors held passed on to it
#     suspend    the X server's saver switched off by xdg-screensaver (xset s
#                off) holds the saver back until its window is gone; switched
#                off from the start (the desktop's) does not
#     i3lock     with picom compositing and xss-lock running i3lock on logind's
#                Lock: `loginctl lock-session` ends the saver within 1 s (the
#                time printed), i3lock fills the screen and takes the keys; no
#                saver while xss-lock holds LockedHint, even after input; once
#                i3lock has ended, the saver only after a whole idle stretch
# CLIENT is inhibit_client, DESKTOP fake_desktop_saver, LOGIND fake_logind,
# BUS_CLIENT bus_client. The daemon runs as the unprivileged test user with
# a session bus of the test's own, as it would under systemd --user.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../lib/session.sh
source "$here/../lib/session.sh"
# shellcheck source=../lib/daemon_user.sh
source "$e2e_lib/daemon_user.sh"

case_name="$1"
if [[ "$case_name" == i3lock ]]; then
    # shellcheck source=../lib/loginctl_here.sh
    source "$e2e_lib/loginctl_here.sh"
    loginctl_here "$@"
fi
idle="$2"
client="$3"
desktop="${4:-}"
logind="${5:-}"
bus_client="${6:-}"
# The saver's grace: input within it does not end the saver (about 6 s).
grace_seconds=8

run_as=()
# start_user_session: the X screen open to the test user, the user's runtime
# folder and a session bus in it; sets user_env for the user's commands.
start_user_session() {
    ensure_daemon_user "glimmora-idle runs as the session's user"
    [[ "$(id -u)" == 0 ]] && run_as=(runuser -u "$daemon_user" --)
    start_screen 640x480
    # Xvfb resets when its last client leaves, and refuses connections for a
    # moment while it does: asked again until it answers.
    local opened=""
    for _ in $(seq 30); do
        xhost +local: >/dev/null 2>&1 && { opened=1; break; }
        sleep 0.1
    done
    [[ -n "$opened" ]] || fail "xhost +local: failed"
    # A client that stays, as a desktop's do: without one, Xvfb resets (and
    # forgets xset's settings) each time its last client leaves.
    xprop -root -spy >/dev/null 2>&1 &
    on_exit "kill $!"
    runtime="$session_dir/runtime"
    mkdir -m 700 "$runtime"
    give_to_daemon_user "$runtime"
    # The system bus is one of the test's own too (unused unless a case puts
    # a logind there), so the machine's logind never answers for the test.
    user_env=(env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$runtime"
        DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus"
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$runtime/system-bus")
    setsid "${run_as[@]}" "${user_env[@]}" dbus-daemon --session --nofork \
        --address="unix:path=$runtime/bus" >"$session_dir/bus.out" 2>"$session_dir/bus.err" </dev/null &
    local bus_sid=$!
    on_exit "ps -o pid= -s $bus_sid | xargs -r kill"
    setsid "${run_as[@]}" "${user_env[@]}" dbus-daemon --session --nofork \
        --address="unix:path=$runtime/system-bus" >"$session_dir/system-bus.out" \
        2>"$session_dir/system-bus.err" </dev/null &
    local system_bus_sid=$!
    on_exit "ps -o pid= -s $system_bus_sid | xargs -r kill"
    for _ in $(seq 50); do
        [[ -S "$runtime/bus" && -S "$runtime/system-bus" ]] && return 0
        sleep 0.1
    done
    fail "the buses did not start"
}

# start_idle ARGS...: glimmora-idle --verbose ARGS as the user, in a session
# of its own (daemon_sid); its pid in idle_pid once it says what it watches.
start_idle() {
    setsid "${run_as[@]}" "${user_env[@]}" "$idle" --verbose "$@" \
        >"$session_dir/idle.out" 2>"$session_dir/idle.err" </dev/null &
    daemon_sid=$!
    on_exit "ps -o pid= -s $daemon_sid | xargs -r kill -9"
    on_exit "ps -o pid= -s $daemon_sid | xargs -r kill"
    for _ in $(seq 100); do
        grep -q "watching" "$session_dir/idle.err" 2>/dev/null && break
        sleep 0.1
    done
    grep -q "watching x11-screensaver" "$session_dir/idle.err" || fail "no 'watching x11-screensaver' line"
    idle_pid="$(session_processes | awk '$3 == "glimmora-idle" { print $1 }')"
    [[ -n "$idle_pid" ]] || fail "glimmora-idle is not running: $(session_processes)"
}

# wait_saver SECONDS: the saver's pid in saver once glimmora-idle has started
# one. Timed by the clock: listing the processes takes a while itself.
wait_saver() {
    local deadline=$(($(date +%s%N) + $1 * 1000000000))
    while true; do
        saver="$(session_saver_pids | head -n 1)"
        [[ -n "$saver" ]] && return 0
        (($(date +%s%N) < deadline)) || return 1
        sleep 0.1
    done
}

# expect_no_saver SECONDS: none starts for that long.
expect_no_saver() {
    ! wait_saver "$1" || fail "the saver started: $(grep -v '^$' "$session_dir/idle.err" | tail -n 5)"
}

# input XDOTOOL_ARGS...: user input; last_input is the clock just before it
# (date +%s%N): the idle stretch starts after it.
input() {
    last_input=$(date +%s%N)
    xdotool "$@"
}

# expect_no_saver_yet SECONDS: no saver starts within SECONDS (less than the
# idle time of 3 s) of the last input. A saver seen by a look that ended
# before the idle time was up started too early. A look that a loaded machine
# delayed past that may see a saver started on time: it proves nothing
# either way, and the watch ends there.
expect_no_saver_yet() {
    local until=$((last_input + $1 * 1000000000)) idle_up=$((last_input + 3000000000)) now
    while true; do
        saver="$(session_saver_pids | head -n 1)"
        now=$(date +%s%N)
        if [[ -n "$saver" ]]; then
            ((now >= idle_up)) && return 0
            fail "the saver started $(((now - last_input) / 1000000)) ms after input or sooner:" \
                "$(grep -v '^$' "$session_dir/idle.err" | tail -n 5)"
        fi
        ((now < until)) || return 0
        sleep 0.1
    done
}

# expect_logged TEXT: glimmora-idle says TEXT within 5 s (it writes as
# things happen, and may be a moment behind what the test saw).
expect_logged() {
    local deadline=$((SECONDS + 5))
    until grep -qF -- "$1" "$session_dir/idle.err"; do
        ((SECONDS < deadline)) || fail "glimmora-idle did not say \"$1\": $(tail -n 5 "$session_dir/idle.err")"
        sleep 0.1
    done
}

# expect_refusal STATUS TEXT COMMAND...: the command exits with STATUS and
# writes exactly one line to stderr, containing TEXT.
expect_refusal() {
    local want="$1" text="$2" status=0
    shift 2
    "$@" >"$session_dir/out" 2>"$session_dir/err" </dev/null || status=$?
    [[ "$status" == "$want" ]] || fail "$*: status $status, expected $want; stderr: $(cat "$session_dir/err")"
    [[ "$(wc -l <"$session_dir/err")" == 1 ]] || fail "$*: expected one line on stderr, got: $(cat "$session_dir/err")"
    grep -qF -- "$text" "$session_dir/err" || fail "$*: stderr lacks '$text': $(cat "$session_dir/err")"
}

case_cli() {
    local value version
    for value in 5x "" 0 0s -1 25h 1441m 90q 1.5m 5mm 99999999999999999999 " 5"; do
        expect_refusal 2 "bad time '$value'" "$idle" --after "$value"
    done
    expect_refusal 2 "--after needs a time" "$idle" --after
    expect_refusal 2 "unknown argument '--wait'" "$idle" --wait 5
    # The lock lives in the session's runtime folder and nowhere else.
    expect_refusal 1 "needs XDG_RUNTIME_DIR" env -i PATH=/usr/bin:/bin "$idle"
    expect_refusal 1 "it is \"run/user\", not an absolute path" \
        env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR=run/user "$idle"
    mkdir -m 700 "$session_dir/runtime-alone"
    expect_refusal 1 "no usable idle source" \
        env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$session_dir/runtime-alone" "$idle"

    mkdir "$session_dir/alone"
    cp "$idle" "$session_dir/alone/"
    expect_refusal 1 "no glimmora to start beside this program" "$session_dir/alone/glimmora-idle"

    version="$(sed -n '1s/^glimmora (\([^)]*\)).*/\1/p' "$here/../../../packaging/debian/changelog")"
    [[ "$("$idle" --version)" == "glimmora-idle $version" ]] || fail "--version: $("$idle" --version)"
    "$idle" --help | grep -q -- "--after TIME" || fail "--help prints no usage"

    start_user_session
    start_idle --after 1h
    expect_refusal 1 "already running in this session" "${run_as[@]}" "${user_env[@]}" "$idle"
    # Another spelling of the same display is the same display.
    local display
    for display in "$DISPLAY.0" "unix$DISPLAY" "unix$DISPLAY.0"; do
        expect_refusal 1 "already running in this session" \
            "${run_as[@]}" "${user_env[@]}" DISPLAY="$display" "$idle"
    done
    echo "ok: refusals, one instance, version"
}

case_cycle() {
    local first
    start_user_session
    xdotool mousemove 5 5
    start_idle --after 3
    # The idle stretch starts now, with the daemon already watching.
    input mousemove 9 9
    expect_no_saver_yet 2
    wait_saver 8 || fail "no saver within 10 s of idle: $(cat "$session_dir/idle.err")"
    wait_plasma idle_cycle 10 || fail "the saver shows no plasma ($colours colours): $shot"
    first="$saver"

    sleep "$grace_seconds"
    end_after_grace "$first" input key space ||
        fail "keys after the grace did not end the saver ($inputs keys, each given 2 s)"
    expect_logged "saver ended"
    alive "$idle_pid" || fail "glimmora-idle ended with the saver"

    # The watch starts over: a whole idle stretch, then the saver again.
    expect_no_saver_yet 2
    wait_saver 8 || fail "no second saver after a second idle stretch: $(cat "$session_dir/idle.err")"
    [[ "$saver" != "$first" ]] || fail "the first saver still runs"

    kill -TERM "$idle_pid"
    wait_end "$idle_pid" 5 || fail "SIGTERM did not end glimmora-idle"
    wait_end "$saver" 5 || fail "SIGTERM to glimmora-idle left its saver running"
    # An empty session makes ps fail; that is the answer wanted here.
    left="$(session_processes || true)"
    [[ -z "$left" ]] || fail "left running: $left"
    echo "ok: saver after idle, plasma, ended by a key, again after idle, SIGTERM ends both"
}

case_inhibit() {
    start_user_session
    xdotool mousemove 9 9
    start_idle --after 3
    grep -q "org.freedesktop.ScreenSaver (ours)" "$session_dir/idle.err" ||
        fail "glimmora-idle does not serve org.freedesktop.ScreenSaver"

    # A client that gives its cookie back.
    mkfifo "$session_dir/client1.in"
    setsid "${run_as[@]}" "${user_env[@]}" "$client" <"$session_dir/client1.in" \
        >"$session_dir/client1.out" 2>"$session_dir/client1.err" &
    local client1=$!
    on_exit "kill $client1"
    exec 7>"$session_dir/client1.in"
    on_exit "exec 7>&-"
    for _ in $(seq 50); do grep -qs cookie "$session_dir/client1.out" && break; sleep 0.1; done
    grep -q cookie "$session_dir/client1.out" || fail "the client got no cookie"
    xdotool mousemove 5 5
    expect_no_saver 7
    grep -q "held back: org.freedesktop.ScreenSaver (ours): inhibit_client: a test film" \
        "$session_dir/idle.err" || fail "glimmora-idle does not say what holds it back"
    echo uninhibit >&7
    wait_saver 3 || fail "UnInhibit did not let the saver start"
    end_process "$saver"

    # One that is killed while it holds its cookie: a new idle stretch first.
    xdotool mousemove 50 50
    # Its input stays open, so only the kill ends it.
    # shellcheck disable=SC2016  # $0 is for the inner shell
    setsid "${run_as[@]}" "${user_env[@]}" sh -c 'sleep 600 | "$0"' "$client" \
        >"$session_dir/client2.out" 2>"$session_dir/client2.err" </dev/null &
    local client2_sid=$!
    on_exit "ps -o pid= -s $client2_sid | xargs -r kill"
    for _ in $(seq 50); do grep -qs cookie "$session_dir/client2.out" && break; sleep 0.1; done
    grep -q cookie "$session_dir/client2.out" || fail "the second client got no cookie"
    expect_no_saver 7
    ps -o pid=,comm= -s "$client2_sid" | awk '$2 == "glimmora_idle_i" { print $1 }' | xargs -r kill -KILL
    wait_saver 3 || fail "the saver did not start once the inhibiting client was gone"
    grep -q "left the bus; dropped its 1 inhibitor" "$session_dir/idle.err" ||
        fail "glimmora-idle did not drop the departed client's inhibitor"
    echo "ok: Inhibit holds back until UnInhibit, and until the client is gone"
}

case_desktop() {
    start_user_session
    mkfifo "$session_dir/desktop.in"
    setsid "${run_as[@]}" "${user_env[@]}" "$desktop" <"$session_dir/desktop.in" \
        >"$session_dir/desktop.out" 2>"$session_dir/desktop.err" &
    local desktop_pid=$!
    on_exit "kill $desktop_pid"
    exec 7>"$session_dir/desktop.in"
    on_exit "exec 7>&-"
    for _ in $(seq 50); do grep -qs owner "$session_dir/desktop.out" && break; sleep 0.1; done
    grep -q owner "$session_dir/desktop.out" || fail "the desktop saver does not own the name"
    echo active >&7

    xdotool mousemove 9 9
    start_idle --after 3
    grep -q "org.freedesktop.ScreenSaver (the desktop's)" "$session_dir/idle.err" ||
        fail "glimmora-idle does not leave the name to the desktop"
    xdotool mousemove 5 5
    expect_no_saver 7
    grep -q "held back: .*the desktop's own screen saver is showing" "$session_dir/idle.err" ||
        fail "glimmora-idle does not say the desktop's saver holds it back"

    # The desktop's saver gone from the screen, the next idle stretch starts ours.
    echo inactive >&7
    input mousemove 50 50
    expect_no_saver_yet 2
    wait_saver 8 || fail "no saver once the desktop's was no longer active: $(cat "$session_dir/idle.err")"
    # The desktop's own saver coming ends ours at once: never one over the other.
    echo active >&7
    wait_end "$saver" 2 || fail "the saver still runs 2 s after the desktop's own started"
    expect_logged "the desktop's own screen saver started; ending the saver"
    echo "ok: where the desktop owns org.freedesktop.ScreenSaver, its GetActive holds the saver back, and its ActiveChanged ends ours"
}

case_locked() {
    start_user_session
    mkfifo "$session_dir/logind.in"
    setsid "${run_as[@]}" "${user_env[@]}" "$logind" <"$session_dir/logind.in" \
        >"$session_dir/logind.out" 2>"$session_dir/logind.err" &
    local logind_pid=$!
    on_exit "kill $logind_pid"
    exec 7>"$session_dir/logind.in"
    on_exit "exec 7>&-"
    for _ in $(seq 50); do grep -qs owner "$session_dir/logind.out" && break; sleep 0.1; done
    grep -q owner "$session_dir/logind.out" || fail "the stand-in logind does not own its name"
    echo locked >&7

    xdotool mousemove 9 9
    start_idle --after 3
    grep -q "guard: logind" "$session_dir/idle.err" || fail "glimmora-idle does not ask logind"
    xdotool mousemove 5 5
    expect_no_saver 7
    grep -q "held back: logind: the session is locked" "$session_dir/idle.err" ||
        fail "glimmora-idle does not say the lock holds it back"

    # Unlocked (which takes input), the next idle stretch starts the saver.
    echo unlocked >&7
    input mousemove 50 50
    expect_no_saver_yet 2
    wait_saver 8 || fail "no saver once the session was unlocked: $(cat "$session_dir/idle.err")"
    echo "ok: never while logind says the session is locked"
}

# start_client NAME ARGS...: bus_client ARGS as the user; its input a pipe the
# test holds open until stop_client NAME; its output in NAME.out.
declare -A client_fds=() client_pids=()
start_client() {
    local name="$1" fd
    shift
    mkfifo "$session_dir/$name.in"
    # Without the other clients' pipes: each ends when its own is closed.
    (
        for fd in "${client_fds[@]}"; do exec {fd}>&-; done
        exec setsid "${run_as[@]}" "${user_env[@]}" "$bus_client" "$@" <"$session_dir/$name.in" \
            >"$session_dir/$name.out" 2>"$session_dir/$name.err"
    ) &
    client_pids[$name]=$!
    on_exit "kill ${client_pids[$name]}"
    exec {fd}>"$session_dir/$name.in"
    client_fds[$name]=$fd
}
stop_client() {
    local fd="${client_fds[$1]}"
    exec {fd}>&-
    wait_end "${client_pids[$1]}" 5 || fail "the client $1 did not end with its input"
}
tell_client() { echo "$2" >&"${client_fds[$1]}"; }

# client_says NAME TEXT: the client prints TEXT within 10 s.
client_says() {
    local deadline=$((SECONDS + 10))
    until grep -qF -- "$2" "$session_dir/$1.out"; do
        ((SECONDS < deadline)) || fail "the client $1 did not say \"$2\": $(cat "$session_dir/$1.out" "$session_dir/$1.err")"
        sleep 0.1
    done
}

# user_call METHOD [ARG]: one call to org.freedesktop.ScreenSaver as the user.
user_call() { "${run_as[@]}" "${user_env[@]}" "$bus_client" call "$@"; }

# expect_call ANSWER METHOD [ARG]
expect_call() {
    local want="$1" got
    shift
    got="$(user_call "$@")" || true
    [[ "$got" == "$want" ]] || fail "$*: answered '$got', expected '$want'"
}

# start_logind: the stand-in logind, unlocked; told through logind_fd.
start_logind() {
    mkfifo "$session_dir/logind.in"
    setsid "${run_as[@]}" "${user_env[@]}" "$logind" <"$session_dir/logind.in" \
        >"$session_dir/logind.out" 2>"$session_dir/logind.err" &
    logind_pid=$!
    on_exit "kill $logind_pid"
    exec {logind_fd}>"$session_dir/logind.in"
    local deadline=$((SECONDS + 10))
    until grep -qs owner "$session_dir/logind.out"; do
        ((SECONDS < deadline)) || fail "the stand-in logind does not own its name"
        sleep 0.1
    done
}

case_forged() {
    local client
    start_user_session
    xdotool mousemove 9 9
    start_idle --after 3
    start_client film inhibit player "a film"
    client_says film "cookie "
    client="$(sed -n 's/.* name //p' "$session_dir/film.out")"
    "${run_as[@]}" "${user_env[@]}" "$bus_client" forge "$client" | grep -q forged ||
        fail "the forger could not send"
    input mousemove 5 5
    expect_no_saver 7
    ! grep -q "left the bus" "$session_dir/idle.err" ||
        fail "a forged NameOwnerChanged dropped the inhibitor: $(grep 'left the bus' "$session_dir/idle.err")"
    ! grep -q "another program took" "$session_dir/idle.err" || fail "a forged NameLost was believed"
    # Still the name's owner, answering.
    expect_call false GetActive
    tell_client film uninhibit
    wait_saver 4 || fail "UnInhibit did not let the saver start: $(tail -n 5 "$session_dir/idle.err")"
    echo "ok: forged bus signals drop nothing and take no name away"
}

case_name() {
    start_user_session
    xdotool mousemove 9 9
    start_idle --after 3
    start_client film inhibit player "a film"
    client_says film "cookie "
    start_client taker take
    client_says taker owner
    expect_logged "another program took org.freedesktop.ScreenSaver"
    stop_client taker
    expect_logged "org.freedesktop.ScreenSaver is ours again"
    # Inhibit works again, and what was held before stays held.
    start_client call inhibit phone "a call"
    client_says call "cookie "
    input mousemove 5 5
    expect_no_saver 6
    tell_client film uninhibit
    client_says film done
    expect_no_saver 4
    stop_client call
    wait_saver 5 || fail "no saver once both inhibitors were gone: $(tail -n 5 "$session_dir/idle.err")"
    echo "ok: the name comes back after a replacement leaves, with its inhibitors"
}

case_hung() {
    local idle_at
    start_user_session
    start_logind
    start_client manager own org.gnome.SessionManager
    client_says manager owner
    xdotool mousemove 9 9
    start_idle --after 3
    kill -STOP "$logind_pid"
    on_exit "kill -CONT $logind_pid"
    input mousemove 5 5
    # An Inhibit as the session goes idle, while the decision waits on both.
    local deadline=$((SECONDS + 10))
    until grep -qx "glimmora-idle: idle" "$session_dir/idle.err"; do
        ((SECONDS < deadline)) || fail "glimmora-idle never went idle: $(tail -n 5 "$session_dir/idle.err")"
        sleep 0.05
    done
    start_client film inhibit player "a film"
    expect_no_saver 7
    client_says film "cookie "
    grep -q "held back: org.freedesktop.ScreenSaver (ours): player: a film" "$session_dir/idle.err" ||
        fail "the Inhibit sent during the decision did not hold back: $(tail -n 5 "$session_dir/idle.err")"
    # Bounded: once it is gone, the hung services hold nothing back for long.
    idle_at=$SECONDS
    stop_client film
    wait_saver 8 || fail "no saver within 8 s with logind and the session manager hung"
    echo "ok: hung services: decided in $((SECONDS - idle_at)) s, an Inhibit meanwhile held back"
}

case_bus_gone() {
    start_user_session
    start_idle --after 1h
    start_client film inhibit player "a film"
    client_says film "cookie "
    pkill -f "address=unix:path=$runtime/bus\$" || fail "no session bus to end"
    wait_end "$daemon_sid" 10 || fail "glimmora-idle goes on without its session bus"
    [[ "$exit_status" == 3 ]] || fail "status $exit_status, expected 3"
    grep -qx "glimmora-idle: the session bus went away" "$session_dir/idle.err" ||
        fail "no line says the bus went away: $(tail -n 3 "$session_dir/idle.err")"
    echo "ok: the session bus gone: one line, status 3"
}

case_limits() {
    local taken=0 i n long
    start_user_session
    start_idle --after 1h
    long="$(head -c 100000 /dev/zero | tr '\0' r)"
    start_client evil inhibit $'evil\nglimmora-idle: forged line' $'\e[31mred\a\r'"$long"
    client_says evil "cookie "
    expect_logged 'evil\x0aglimmora-idle: forged line'
    ! grep -q "^glimmora-idle: forged line" "$session_dir/idle.err" || fail "a caller forged a log line"
    ! LC_ALL=C grep -q $'[\e\a\r]' "$session_dir/idle.err" || fail "control bytes reached the log"
    LC_ALL=C awk 'length > 1100 { exit 1 }' "$session_dir/idle.err" || fail "a log line is not bounded"

    start_client flood1 flood 300
    client_says flood1 "taken 256"
    grep -q "at most 256 inhibitors per client" "$session_dir/flood1.out" ||
        fail "no refusal per client: $(cat "$session_dir/flood1.out")"
    for i in 2 3 4 5; do
        start_client "flood$i" flood 256
        client_says "flood$i" "taken "
    done
    for i in 1 2 3 4 5; do
        n="$(sed -n 's/^taken //p' "$session_dir/flood$i.out")"
        taken=$((taken + n))
    done
    # The evil client holds one.
    ((taken == 1023)) || fail "$taken inhibitors taken in all besides one, expected 1023"
    grep -q "at most 1024 inhibitors in all" "$session_dir/flood5.out" ||
        fail "no refusal in all: $(cat "$session_dir/flood5.out")"
    stop_client flood1
    start_client late inhibit late "room again"
    client_says late "cookie "
    echo "ok: capped per client and in all; callers' text escaped and bounded"
}

case_interface() {
    local first second e1 e2 active_time
    start_user_session
    start_idle --after 1h
    setsid "${run_as[@]}" "${user_env[@]}" dbus-monitor --session \
        "type='signal',interface='org.freedesktop.ScreenSaver',member='ActiveChanged'" \
        >"$session_dir/monitor.out" 2>&1 &
    on_exit "kill $!"
    local deadline=$((SECONDS + 10))
    until grep -qs "NameAcquired\|NameLost\|signal" "$session_dir/monitor.out"; do
        ((SECONDS < deadline)) || fail "dbus-monitor does not watch"
        sleep 0.1
    done
    expect_call false GetActive
    expect_call 0 GetActiveTime
    expect_call true SetActive true
    wait_saver 5 || fail "SetActive true started no saver"
    expect_call true GetActive
    deadline=$((SECONDS + 10))
    until active_time="$(user_call GetActiveTime)" && ((active_time >= 1)); do
        ((SECONDS < deadline)) || fail "GetActiveTime stays $active_time"
        sleep 0.2
    done
    grep -q "boolean true" "$session_dir/monitor.out" || fail "no ActiveChanged(true)"
    expect_call true SetActive false
    wait_end "$saver" 5 || fail "SetActive false did not end the saver"
    grep -q "boolean false" "$session_dir/monitor.out" || fail "no ActiveChanged(false)"
    expect_call true SetActive true
    wait_saver 5 || fail "SetActive true started no second saver"
    expect_call done SimulateUserActivity
    wait_end "$saver" 5 || fail "SimulateUserActivity did not end the saver"

    start_client a inhibit a "first"
    start_client b inhibit b "second"
    client_says a "cookie "
    client_says b "cookie "
    first="$(sed -n 's/^cookie \([0-9]*\) .*/\1/p' "$session_dir/a.out")"
    second="$(sed -n 's/^cookie \([0-9]*\) .*/\1/p' "$session_dir/b.out")"
    ((first > 1000 || second > 1000)) || fail "cookies $first and $second look counted from 1"
    # Another client's cookie and one nobody holds get the same answer.
    local unknown=$(((first ^ second) | 1))
    e1="$({ user_call UnInhibit "$first" || true; } | sed "s/$first/N/")"
    e2="$({ user_call UnInhibit "$unknown" || true; } | sed "s/$unknown/N/")"
    [[ "$e1" == error* && "$e1" == "$e2" ]] || fail "UnInhibit tells cookies apart: '$e1' / '$e2'"
    expect_call false GetActive
    echo "ok: the interface: GetActive, SetActive, GetActiveTime, SimulateUserActivity, ActiveChanged, cookies"
}

case_lock() {
    start_user_session
    start_logind
    start_idle --after 1h
    expect_call true SetActive true
    wait_saver 5 || fail "SetActive true started no saver"
    expect_call done Lock
    local deadline=$((SECONDS + 5))
    until grep -q "lock requested" "$session_dir/logind.out"; do
        ((SECONDS < deadline)) || fail "Lock did not reach logind"
        sleep 0.1
    done
    # logind's Lock signal ends the saver: the desktop's locker shows alone.
    wait_end "$saver" 2 || fail "the saver still runs 2 s after the session's Lock"
    echo locked >&"$logind_fd"
    expect_call false SetActive true
    expect_no_saver 2
    echo unlocked >&"$logind_fd"
    expect_call true SetActive true
    wait_saver 5 || fail "no saver once unlocked"
    # LockedHint turning true ends it as well.
    echo locked >&"$logind_fd"
    wait_end "$saver" 3 || fail "the saver still runs after LockedHint turned true"
    echo "ok: Lock through logind; the lock ends the saver; never started over it"
}

# show_window: a window of the user's (xlogo), as a program that asks the
# saver to wait would name; its id in window, its process in xlogo_pid.
show_window() {
    "${run_as[@]}" "${user_env[@]}" xlogo >/dev/null 2>&1 &
    xlogo_pid=$!
    on_exit "kill $xlogo_pid"
    local deadline=$((SECONDS + 10))
    until window="$(xdotool search --class xlogo 2>/dev/null | head -n 1)" && [[ -n "$window" ]]; do
        ((SECONDS < deadline)) || fail "xlogo shows no window"
        sleep 0.1
    done
}

case_xdg() {
    start_user_session
    xdotool mousemove 9 9
    start_idle --after 3
    show_window
    # Where it sees KDE, xdg-screensaver asks over D-Bus: a dbus-send that
    # leaves at once, and another with the cookie once the window is gone.
    "${run_as[@]}" "${user_env[@]}" XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 \
        TMPDIR="$runtime" xdg-screensaver suspend "$window" ||
        fail "xdg-screensaver suspend failed"
    expect_logged "inhibited until its cookie comes back"
    input mousemove 5 5
    expect_no_saver 7
    kill "$xlogo_pid"
    wait_saver 8 || fail "no saver once the suspending window was gone: $(tail -n 5 "$session_dir/idle.err")"
    echo "ok: xdg-screensaver suspend holds until its window is gone"
}

case_blank() {
    start_user_session
    xset s 150 || fail "xset s 150 failed"
    start_idle
    grep -q "starting .* /s after 90s idle" "$session_dir/idle.err" ||
        fail "not a minute before the X server's blank: $(grep watching "$session_dir/idle.err")"
    grep -q "the X server's screen saver blanks after 150s; watching for 90s" "$session_dir/idle.err" ||
        fail "no line says where the time comes from"
    kill -TERM "$idle_pid"
    wait_end "$daemon_sid" 5 || fail "SIGTERM did not end glimmora-idle"
    start_idle --after 3m
    grep -q "^glimmora-idle: --after 3m is not shorter than the X server's screen saver (150s)" \
        "$session_dir/idle.err" || fail "no line says --after comes too late: $(head -n 3 "$session_dir/idle.err")"
    echo "ok: a minute before the X server's blank, and a line where --after is too late"
}

case_lock_after() {
    start_user_session
    start_logind
    xdotool mousemove 9 9
    start_idle --after 3 --lock-after 3
    input mousemove 5 5
    wait_saver 10 || fail "no saver after idle"
    local started=$SECONDS deadline=$((SECONDS + 10))
    until grep -q "lock requested" "$session_dir/logind.out"; do
        ((SECONDS < deadline)) || fail "no lock asked of logind: $(tail -n 3 "$session_dir/idle.err")"
        sleep 0.1
    done
    ((SECONDS - started >= 2)) || fail "the lock was asked for after $((SECONDS - started)) s, before 3 s"
    wait_end "$saver" 2 || fail "the saver still runs 2 s after the session's Lock"

    # Locked by logind's word alone, the session holds the saver back until
    # the user is seen again.
    expect_call false SetActive true
    # The input itself is seen: one more "active" than the lock's own.
    local actives
    actives="$(grep -cx "glimmora-idle: active" "$session_dir/idle.err" || true)"
    input mousemove 20 20
    deadline=$((SECONDS + 10))
    until (($(grep -cx "glimmora-idle: active" "$session_dir/idle.err" || true) > actives)); do
        ((SECONDS < deadline)) || fail "the input after the lock was not seen"
        sleep 0.1
    done
    # Where nothing locks, the saver ends all the same, with a line.
    echo ignore-lock >&"$logind_fd"
    expect_call true SetActive true
    wait_saver 5 || fail "SetActive true started no saver"
    wait_end "$saver" 15 || fail "the saver runs on though nothing locked"
    grep -q "^glimmora-idle: asked logind to lock the session, but nothing locked it" \
        "$session_dir/idle.err" || fail "no line says nothing locked"
    echo "ok: --lock-after locks through logind, and never leaves a session that only looks locked"
}

case_handover() {
    start_user_session
    xdotool mousemove 9 9
    start_idle --after 1h
    start_client film inhibit player "a film"
    client_says film "cookie "
    # A script that polls the bus: clients come and go faster than the
    # daemon's first look at the name's queue, and must not put it off.
    (
        for fd in "${client_fds[@]}"; do exec {fd}>&-; done
        while :; do
            "${run_as[@]}" "${user_env[@]}" dbus-send --session --dest=org.freedesktop.DBus \
                --type=method_call / org.freedesktop.DBus.GetId >/dev/null 2>&1
            sleep 0.05
        done
    ) &
    on_exit "kill $!"
    mkfifo "$session_dir/proxy.in"
    (
        for fd in "${client_fds[@]}"; do exec {fd}>&-; done
        exec setsid "${run_as[@]}" "${user_env[@]}" "$desktop" --queue <"$session_dir/proxy.in" \
            >"$session_dir/proxy.out" 2>"$session_dir/proxy.err"
    ) &
    local proxy_pid=$!
    on_exit "kill $proxy_pid"
    exec {proxy_fd}>"$session_dir/proxy.in"
    client_fds[proxy]=$proxy_fd
    client_says proxy queued
    client_says proxy owner
    expect_logged "another program waits for org.freedesktop.ScreenSaver; handing it over"
    # What was held here is held there too, and given back with its client.
    client_says proxy "inhibit player: a film"
    start_client video inhibit browser "a video"
    client_says proxy "inhibit browser: a video"
    stop_client film
    client_says proxy "uninhibit "
    echo "ok: a desktop proxy that queues gets the name, with the inhibitors passed on"
}

# start_as_session NAME COMMAND...: COMMAND as the user in a session of its
# own (ended at the end), its output in NAME.out and NAME.err; the session's
# id in last_sid.
start_as_session() {
    local name="$1"
    shift
    setsid "${run_as[@]}" "${user_env[@]}" "$@" >"$session_dir/$name.out" 2>"$session_dir/$name.err" \
        </dev/null &
    last_sid=$!
    on_exit "ps -o pid= -s $last_sid | xargs -r kill"
}

# expect_screen_colour NAME RRGGBB SECONDS [PER_CENT]: within SECONDS a
# screenshot shows that colour on PER_CENT (99) of the screen or more.
expect_screen_colour() {
    local deadline=$((SECONDS + $3)) shot share
    while true; do
        shot="$(screenshot "$1")"
        share="$(colour_share "$shot" "$2")"
        ((share >= ${4:-99})) && return 0
        ((SECONDS < deadline)) || fail "#$2 fills $share% of the screen ($shot)"
        sleep 0.25
    done
}

case_i3lock() {
    local lock_colour=3366cc xss_sid locker="" locked_at deadline shot
    start_user_session
    start_logind
    start_as_session picom picom --backend xrender --config /dev/null
    wait_window picom 10 >/dev/null
    # xss-lock runs i3lock when logind says Lock, and tells logind
    # (LockedHint) while it shows.
    start_as_session xss-lock xss-lock -- i3lock -n -c "$lock_colour"
    xss_sid=$last_sid
    deadline=$((SECONDS + 10))
    until grep -q "inhibit sleep delay" "$session_dir/logind.out"; do
        ((SECONDS < deadline)) || fail "xss-lock did not reach logind: $(cat "$session_dir/xss-lock.err")"
        sleep 0.1
    done
    xdotool mousemove 9 9
    start_idle --after 3
    input mousemove 5 5
    wait_saver 10 || fail "no saver after idle"
    wait_plasma i3lock-saver 10 || fail "no plasma under picom ($shot: $colours colours)"
    "${run_as[@]}" "${user_env[@]}" loginctl lock-session || fail "loginctl lock-session failed"
    deadline=$((SECONDS + 10))
    until grep -q "^lock requested at " "$session_dir/logind.out"; do
        ((SECONDS < deadline)) || fail "the lock did not reach logind"
        sleep 0.05
    done
    locked_at="$(sed -n 's/^lock requested at //p' "$session_dir/logind.out" | head -n 1)"
    wait_gone "$saver" "$locked_at" 10 || fail "the saver still runs 10 s after the lock"
    echo "lock -> saver gone: $gone_ms ms"
    ((gone_ms <= 1000)) || fail "the saver ended $gone_ms ms after the lock, not within 1 s"
    # xss-lock's own child (i3lock starts a helper of the same name).
    until locker="$(ps -o pid=,ppid=,comm= -s "$xss_sid" | awk '
            $3 == "xss-lock" { xss = $1 } $3 == "i3lock" { parent[$1] = $2 }
            END { for (pid in parent) if (parent[pid] == xss) print pid }')" &&
        [[ -n "$locker" ]]; do
        ((SECONDS < deadline)) || fail "xss-lock started no i3lock: $(cat "$session_dir/xss-lock.err")"
        sleep 0.1
    done
    expect_screen_colour i3lock-locked "$lock_colour" 10
    client_says_logind "hint locked"
    # Keys go to i3lock: its indicator shows over its colour.
    input key x
    shot="$(screenshot i3lock-typed)"
    (($(colour_count "$shot") > 1)) || fail "a key did not reach i3lock ($shot)"
    # Input and more than a whole idle stretch: no saver over the lock.
    input mousemove 50 50
    expect_no_saver 7
    expect_logged "held back: logind: the session is locked"
    # i3lock's indicator stays while it holds a typed key: a tenth of this
    # small screen. The plasma would leave none of its colour.
    expect_screen_colour i3lock-still-locked "$lock_colour" 1 80
    # Unlocked: i3lock ends, and xss-lock says so to logind. The saver comes
    # after a whole idle stretch from the last input.
    kill "$locker"
    client_says_logind "hint unlocked"
    input mousemove 9 9
    expect_no_saver_yet 2
    wait_saver 8 || fail "no saver once the session was unlocked: $(tail -n 5 "$session_dir/idle.err")"
    wait_plasma i3lock-unlocked 10 || fail "no plasma after the unlock ($shot: $colours colours)"
    echo "ok: i3lock under xss-lock and picom: the lock ends the saver, none while locked, back after a whole idle stretch"
}

# client_says_logind TEXT: the stand-in logind prints TEXT within 10 s.
client_says_logind() {
    local deadline=$((SECONDS + 10))
    until grep -qx -- "$1" "$session_dir/logind.out"; do
        ((SECONDS < deadline)) || fail "the stand-in logind did not say \"$1\": $(cat "$session_dir/logind.out")"
        sleep 0.1
    done
}

case_suspend() {
    start_user_session
    xset s 600 || fail "xset s 600 failed"
    xdotool mousemove 9 9
    start_idle --after 3
    grep -q "guard: the X server's screen saver" "$session_dir/idle.err" ||
        fail "glimmora-idle does not ask the X server's saver"
    show_window
    # Without a desktop it knows, xdg-screensaver switches the X server's saver
    # off (xset s off) until the window is gone.
    "${run_as[@]}" "${user_env[@]}" TMPDIR="$runtime" xdg-screensaver suspend "$window" ||
        fail "xdg-screensaver suspend failed"
    [[ "$(xset q | awk '/timeout:/ { print $2 }')" == 0 ]] || fail "xdg-screensaver did not switch the saver off"
    input mousemove 5 5
    expect_no_saver 7
    expect_logged "a program switched the X server's screen saver off"
    kill "$xlogo_pid"
    wait_saver 10 || fail "no saver once the suspending window was gone: $(tail -n 5 "$session_dir/idle.err")"
    end_process "$saver"

    # The server's saver off from the start is the desktop's setting: no hold.
    kill -TERM "$idle_pid"
    wait_end "$daemon_sid" 5 || fail "SIGTERM did not end glimmora-idle"
    xset s off
    input mousemove 9 9
    start_idle --after 3
    wait_saver 10 || fail "no saver where the desktop keeps the X server's saver off"
    echo "ok: the X server's saver switched off by a program holds back; off for good does not"
}

"case_$case_name"
