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
# CLIENT is inhibit_client, DESKTOP fake_desktop_saver, LOGIND fake_logind. The daemon runs as the unprivileged test user with
# a session bus of the test's own, as it would under systemd --user.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../lib/session.sh
source "$here/../lib/session.sh"
# shellcheck source=../lib/daemon_user.sh
source "$e2e_lib/daemon_user.sh"

case_name="$1"
idle="$2"
client="$3"
desktop="${4:-}"
logind="${5:-}"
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
    echo "ok: where the desktop owns org.freedesktop.ScreenSaver, its GetActive holds the saver back"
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

"case_$case_name"
