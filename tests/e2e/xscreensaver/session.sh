# shellcheck shell=bash
# Sourced by the hack's tests: a virtual screen of the test's own, screenshots,
# and the clean-up of everything the test started, whatever happens.
#
# Needs: GLIMMORA_SHOTS (a folder for screenshots).

unset WAYLAND_DISPLAY XAUTHORITY
session_dir="$(mktemp -d /tmp/glimmora-hack-test.XXXXXX)"
chmod 755 "$session_dir"
xvfb_pid=""
cleanup_steps=()

# on_exit COMMAND...: runs COMMAND (as one string) at the end, latest first.
on_exit() { cleanup_steps=("$*" "${cleanup_steps[@]}"); }

end_session() {
    local step
    for step in "${cleanup_steps[@]}"; do
        eval "$step" >/dev/null 2>&1 || true
    done
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$session_dir"
}
trap end_session EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# start_screen WxH: an Xvfb of that size; sets DISPLAY.
start_screen() {
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$session_dir/display" \
        >"$session_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$session_dir/display" ]] && break
        sleep 0.1
    done
    [[ -s "$session_dir/display" ]] || fail "Xvfb did not start: $(cat "$session_dir/xvfb.log")"
    DISPLAY=":$(tr -d '[:space:]' <"$session_dir/display")"
    export DISPLAY
}

# screenshot NAME: the whole screen as $GLIMMORA_SHOTS/NAME.png; prints the path.
screenshot() {
    local file="$GLIMMORA_SHOTS/$1.png"
    xwd -root -silent | convert xwd:- "png:$file"
    echo "$file"
}

colour_count() { convert "$1" -format %k info:; }

# alive PID: true while that process exists and is not a zombie.
alive() {
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null | tr -d '[:space:]')"
    [[ -n "$state" && "$state" != Z* ]]
}

# wait_gone PID SECONDS: true when the process has ended within that time.
wait_gone() {
    for _ in $(seq $(($2 * 10))); do
        alive "$1" || return 0
        sleep 0.1
    done
    ! alive "$1"
}
