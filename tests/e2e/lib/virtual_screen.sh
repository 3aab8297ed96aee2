# shellcheck shell=bash
# Sourced by the end-to-end tests: a virtual X screen of the test's own, and
# small helpers every test needs. Source it, don't run it.

# start_virtual_screen DIR GEOMETRY: starts an Xvfb of GEOMETRY (WxHxD) that
# picks a free display number itself (-displayfd), waits until the server
# answers, and exports DISPLAY. Xvfb's pid is left in virtual_screen_pid.
# Returns 1 with the reason on standard error when no server came up.
start_virtual_screen() {
    local dir="$1" geometry="$2" _
    Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3>"$dir/display" \
        >"$dir/xvfb.log" 2>&1 &
    virtual_screen_pid=$!
    await_display "$dir" Xvfb "$dir/xvfb.log" 10
}

# await_display DIR NAME LOG SECONDS: for a server started with -displayfd
# writing into DIR/display, waits (up to SECONDS) for its number, exports
# DISPLAY, then waits until the server answers. Returns 1 with the reason
# (the end of the server's LOG) on standard error when it does not.
await_display() {
    local dir="$1" name="$2" log="$3" seconds="$4" _
    for _ in $(seq $((seconds * 10))); do
        [[ -s "$dir/display" ]] && break
        sleep 0.1
    done
    if [[ ! -s "$dir/display" ]]; then
        echo "$name did not start: $(tail -n 20 "$log" 2>/dev/null)" >&2
        return 1
    fi
    DISPLAY=":$(tr -d '[:space:]' <"$dir/display")"
    export DISPLAY
    # The number is written once the server listens; still, only hand the
    # screen over once it answers, so no program under test races its start.
    for _ in $(seq 50); do
        xwininfo -root >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "$name on $DISPLAY does not answer: $(tail -n 20 "$log" 2>/dev/null)" >&2
    return 1
}

# alive PID: true while that process runs (a zombie does not count).
alive() {
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null | tr -d '[:space:]')"
    [[ -n "$state" && "$state" != Z* ]]
}

# screenshot_to FILE: the whole screen as a PNG.
screenshot_to() { xwd -root -silent | convert xwd:- "png:$1"; }

# colour_count FILE: how many distinct colours a picture holds.
colour_count() { convert "$1" -format %k info:; }
