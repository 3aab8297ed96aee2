# Sourced by the Wine tests: one X server (a virtual screen, or Xorg with
# several monitors) and one wineserver per test, both stopped when the test
# ends, whatever happens.
#
# Needs: GLIMMORA_WINEPREFIX (made by prepare_prefix.sh), GLIMMORA_SHOTS (a
# folder for screenshots).

# shellcheck source=../lib/virtual_screen.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/virtual_screen.sh"
# shellcheck source=../lib/monitors_screen.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/monitors_screen.sh"

export WINEPREFIX="$GLIMMORA_WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY

session_dir="$(mktemp -d)"
screen_pid=""

end_session() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    if [[ -n "$screen_pid" ]]; then
        kill "$screen_pid" 2>/dev/null || true
        wait "$screen_pid" 2>/dev/null || true
    fi
    rm -rf "$session_dir"
}
trap end_session EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A 640 x 480 x 24 screen: there Wine's 640 x 480 x 8 display mode succeeds.
start_screen() {
    start_virtual_screen "$session_dir" 640x480x24 || fail "no virtual screen"
    screen_pid=$virtual_screen_pid
}

# start_monitors SIZE...: Xorg with monitors of these sizes side by side
# (set_monitors), the first one primary. Ends the test as skipped (77) where
# such a server cannot run (it needs root and the dummy video driver).
start_monitors() {
    if ! monitors_screen_usable; then
        echo "SKIP: no X server with several monitors here (needs root, Xorg, its dummy driver)"
        exit 77
    fi
    start_monitors_screen "$session_dir" || fail "Xorg with the dummy driver did not start"
    screen_pid=$monitors_screen_pid
    set_monitors "$@" || fail "could not lay out the monitors $*"
    # A full query makes the server look at its outputs again; before that,
    # Wine may list only the first monitor.
    xrandr >/dev/null
}

# screenshot NAME: saves the screen as $GLIMMORA_SHOTS/NAME.png, prints the path.
screenshot() {
    local file="$GLIMMORA_SHOTS/$1.png"
    screenshot_to "$file"
    echo "$file"
}

# wait_plasma NAME: takes screenshots as NAME (every half second, up to 10 s)
# until one holds 100 colours or more, the plasma; sets shot (its path) and
# colours. False when none did.
wait_plasma() {
    colours=0
    for _ in $(seq 20); do
        shot="$(screenshot "$1")"
        colours="$(colour_count "$shot")"
        ((colours >= 100)) && return 0
        sleep 0.5
    done
    return 1
}

# Top-level windows with this exact title.
window_count() { xwininfo -root -tree | grep -c "^ *0x[0-9a-f]* \"$1\":" || true; }

# wait_for_window TITLE SECONDS: the X window id, or nothing.
wait_for_window() {
    local id=""
    for _ in $(seq $(($2 * 10))); do
        id="$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)"
        [[ -n "$id" ]] && break
        sleep 0.1
    done
    echo "$id"
}

# Without a window manager Wine only gets keys for a window that has the focus.
press_key() {
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.2
    xdotool key "$2"
}

# exited PID: true when that child process has ended.
exited() { ! kill -0 "$1" 2>/dev/null; }

# key_after_grace WINDOW PID SHOWN: once the grace has passed (200 messages,
# about 6 seconds of 30 ms ticks after SHOWN, a value of $SECONDS), presses a
# key in WINDOW until the saver PID ends or ten presses went unanswered. Sets
# exit_status as wait_exit does, and presses to the number of presses.
key_after_grace() {
    local window="$1" saver="$2" shown="$3"
    while ((SECONDS - shown < 7)); do sleep 0.2; done
    presses=0
    exit_status=running
    while [[ "$exit_status" == running ]] && ((presses < 10)); do
        press_key "$window" space
        presses=$((presses + 1))
        wait_exit "$saver" 2
    done
}

# wait_exit PID SECONDS: sets exit_status to the exit status of that child of
# this shell, or to "running" when it is still running.
wait_exit() {
    exit_status=running
    for _ in $(seq $(($2 * 10))); do
        if exited "$1"; then
            exit_status=0
            wait "$1" || exit_status=$?
            return
        fi
        sleep 0.1
    done
}
