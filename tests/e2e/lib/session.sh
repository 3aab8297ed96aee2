# shellcheck shell=bash disable=SC2034  # its variables are for the scripts that source it
# The session of one end-to-end test: its own folder, its own X server, and
# the end of everything it started, whatever happens. Source it first, don't
# run it; a suite's own lib file adds its server or daemon on top.
#
#   e2e_lib                this folder, to source the other lib files from
#   session_dir            a private folder (mode 755), removed at the end
#   shots                  where screenshots go: GLIMMORA_SHOTS, else session_dir
#   case_name              set by the script; named in every FAIL line
#   fail MESSAGE           FAIL line, the started programs' stderr, exit 1
#   skip WHY               SKIP line, exit 77 (SKIP_RETURN_CODE in the CMakeLists)
#   on_exit COMMAND        run at the end, latest first (a cleanup stack)
#   start NAME COMMAND...  in the background, output in NAME.out/.err; pid in
#                          last_pid; ended at the end
#   alive PID, wait_end PID SECONDS (sets exit_status), end_process PID
#   wait_gone PID SINCE SECONDS   the end watched closely; gone_ms since SINCE
#   end_after_grace PID COMMAND...  input, again until the grace is over
#   sleep_past START SECONDS        the rest of a wait begun at START
#   start_screen [WxH]     Xvfb (-displayfd), DISPLAY exported; stop_screen
#   await_display          the wait for any server started with -displayfd
#   window_count TITLE, wait_window TITLE SECONDS (prints the id)
#   screenshot NAME [WINDOW] (prints the path), colour_count FILE,
#   colour_share FILE RRGGBB (per cent of the pixels)
#   shows_plasma FILE, wait_plasma NAME SECONDS [WINDOW]: the many-colours check
#   run_in_private_mounts  this script again in a mount namespace of its own
#
# lib/monitors_screen.sh (Xorg with several monitors), lib/window_manager.sh,
# lib/daemon_user.sh (an unprivileged user for daemons that refuse root) and
# lib/wine.sh build on it. A new server follows start_monitors: start it in
# the background, push its stop with on_exit, wait until it answers, fail or
# skip with the reason. A suite whose pictures come another way (grim on
# Wayland) redefines screenshot after sourcing; wait_plasma then uses it.
# Scripts that ctest runs end in _test.sh; helpers do not.

e2e_lib="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The test's own servers only: nothing of the desktop it was started from.
unset WAYLAND_DISPLAY XAUTHORITY

session_dir="$(mktemp -d "/tmp/glimmora-$(basename "$0" .sh).XXXXXX")"
# Readable by the unprivileged users some tests run daemons as.
chmod 755 "$session_dir"
shots="${GLIMMORA_SHOTS:-$session_dir}"
case_name="${case_name:-}"
cleanup_steps=()
screen_pid=""

# on_exit COMMAND...: runs COMMAND (the words joined into one shell line, so
# pipes work) at the end, latest first, its output dropped.
on_exit() { cleanup_steps=("$*" "${cleanup_steps[@]}"); }

end_session() {
    local step
    for step in "${cleanup_steps[@]}"; do
        eval "$step" >/dev/null 2>&1 || true
    done
    rm -rf "$session_dir"
}
trap end_session EXIT

# fail MESSAGE: says which case failed and why, shows what the programs
# started with `start` said on standard error, and ends the script with 1.
fail() {
    echo "FAIL${case_name:+ ($case_name)}: $*" >&2
    local f
    for f in "$session_dir"/*.err; do
        [[ -s "$f" ]] && { echo "--- ${f##*/}:"; cat "$f"; } >&2
    done
    exit 1
}

# skip WHY...: the case cannot run here (exit 77, which ctest reports as skipped).
skip() {
    echo "SKIP: $*"
    exit 77
}

# alive PID: true while that process runs (a zombie does not count).
alive() {
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null | tr -d '[:space:]')"
    [[ -n "$state" && "$state" != Z* ]]
}

# wait_end PID SECONDS: true when the process has ended within that time.
# Sets exit_status: its status when it is a child of this shell (127 for a
# process of another), "running" when it still runs.
wait_end() {
    local _
    exit_status=running
    for _ in $(seq $(($2 * 20))); do
        alive "$1" || break
        sleep 0.05
    done
    alive "$1" && return 1
    exit_status=0
    wait "$1" 2>/dev/null || exit_status=$?
    return 0
}

# wait_gone PID SINCE SECONDS: waits up to SECONDS (from now, by the clock)
# for the process to end, looking every 10 ms without starting a process;
# sets gone_ms to the milliseconds from SINCE (a time as date +%s%N) to the
# first look that found it gone. False when it still runs.
wait_gone() {
    local pid="$1" since="$2" until now stat
    until=$((${EPOCHREALTIME/./} + $3 * 1000000))
    while true; do
        now=${EPOCHREALTIME/./}
        stat=""
        read -r stat 2>/dev/null <"/proc/$pid/stat" || true
        # The state follows the command's closing parenthesis; Z is a zombie.
        if [[ -z "$stat" || "${stat##*) }" == Z* ]]; then
            gone_ms=$(((now * 1000 - since) / 1000000))
            return 0
        fi
        ((now < until)) || return 1
        sleep 0.01
    done
}

# end_after_grace PID COMMAND...: COMMAND is input that ends the saver PID
# once its grace is over; true when it did. The grace is 200 window messages,
# mostly timer ticks, and ticks missed on a busy machine are not made up: it
# usually ends about 6 s after the start, but a loaded machine stretches it,
# and input that comes within it is ignored. So COMMAND is given again after
# every 2 s the saver goes on, for up to 30 s. Sets exit_status as wait_end
# does, and inputs to the number of times COMMAND ran.
end_after_grace() {
    local pid="$1" deadline=$((SECONDS + 30))
    shift
    inputs=0
    while true; do
        "$@"
        inputs=$((inputs + 1))
        wait_end "$pid" 2 && return 0
        ((SECONDS < deadline)) || return 1
    done
}

# sleep_past START SECONDS: sleeps until SECONDS have passed since START (a
# value of date +%s); at once when they have (a loaded machine may already
# have spent them on the steps before).
sleep_past() {
    local left=$(($1 + $2 - $(date +%s)))
    ((left <= 0)) || sleep "$left"
}

# end_process PID [SIGNAL]: sends SIGNAL (TERM) and waits for the end; a
# process that outlives TERM by 5 s is killed.
end_process() {
    kill -"${2:-TERM}" "$1" 2>/dev/null || true
    wait_end "$1" 5 || { kill -KILL "$1" 2>/dev/null || true; wait_end "$1" 5 || true; }
}

# start NAME COMMAND...: runs it in the background, its output in
# $session_dir/NAME.out and .err; its pid in last_pid. It is ended at the end.
start() {
    local name="$1"
    shift
    "$@" >"$session_dir/$name.out" 2>"$session_dir/$name.err" </dev/null &
    last_pid=$!
    on_exit end_process "$last_pid"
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

# start_screen [WxH]: an Xvfb of that size (640x480), depth 24, on a display
# it picks itself (-displayfd); exports DISPLAY once it answers. Its pid is in
# screen_pid; it ends at the end, or with stop_screen.
start_screen() {
    Xvfb -displayfd 3 -screen 0 "${1:-640x480}x24" -nolisten tcp 3>"$session_dir/display" \
        >"$session_dir/xvfb.log" 2>&1 &
    screen_pid=$!
    on_exit stop_screen
    await_display "$session_dir" Xvfb "$session_dir/xvfb.log" 10 || fail "no virtual screen"
}

# stop_screen [SIGNAL]: ends the test's X server now (SIGNAL: TERM).
stop_screen() {
    [[ -n "$screen_pid" ]] || return 0
    kill -"${1:-TERM}" "$screen_pid" 2>/dev/null || true
    wait "$screen_pid" 2>/dev/null || true
    screen_pid=""
}

# window_count TITLE: how many windows with exactly that title the screen has.
window_count() {
    xwininfo -root -tree 2>/dev/null | grep -c "^ *0x[0-9a-f]* \"$1\":" || true
}

# wait_window TITLE SECONDS: prints the id of the first window with that
# title once there is one; fails when none comes within SECONDS.
wait_window() {
    local id _
    for _ in $(seq $(($2 * 10))); do
        id="$(xwininfo -root -tree 2>/dev/null | awk -v t=" \"$1\":" '$1 ~ /^0x/ && index($0, t) {print $1; exit}')"
        [[ -n "$id" ]] && {
            echo "$id"
            return 0
        }
        sleep 0.1
    done
    fail "no window \"$1\" after $2 s"
}

# screenshot NAME [WINDOW]: the whole screen (or that window) as
# $shots/NAME.png; prints the path.
screenshot() {
    local file="$shots/$1.png" from=(-root)
    [[ -n "${2:-}" ]] && from=(-id "$2")
    mkdir -p "$shots"
    xwd -silent "${from[@]}" | convert xwd:- "png:$file"
    echo "$file"
}

# colour_count FILE: how many distinct colours a picture holds.
colour_count() { convert "$1" -format %k info:; }

# colour_share FILE RRGGBB: the per cent (rounded) of the picture's pixels
# that are exactly that colour (not black).
colour_share() {
    convert "$1" -alpha off -fill black +opaque "#$2" -fill white -opaque "#$2" \
        -colorspace gray -format '%[fx:round(100*mean)]' info:
}

# shows_plasma FILE: the picture holds 100 colours or more: the plasma, not a
# text line, a bare desktop or a dark moment of the palette. Sets colours.
shows_plasma() {
    colours="$(colour_count "$1")"
    ((colours >= 100))
}

# wait_plasma NAME SECONDS [WINDOW]: takes screenshots as NAME (every quarter
# of a second) until one shows the plasma; sets shot (its path) and colours.
# False when none did within SECONDS.
wait_plasma() {
    local begin
    begin=$(date +%s%N)
    while true; do
        shot="$(screenshot "$1" "${3:-}")"
        shows_plasma "$shot" && return 0
        (($(date +%s%N) - begin < $2 * 1000000000)) || return 1
        sleep 0.25
    done
}

# run_in_private_mounts ARGS...: runs this script again with ARGS in a mount
# namespace of its own, where mounts vanish with its last process, and ends
# with its status; GLIMMORA_PRIVATE_MOUNTS there names this session's folder,
# which outlives the mounts. Inside already: returns at once. Needs root.
run_in_private_mounts() {
    [[ -z "${GLIMMORA_PRIVATE_MOUNTS:-}" ]] || return 0
    local status=0
    GLIMMORA_PRIVATE_MOUNTS="$session_dir" unshare --mount --propagation private -- "$0" "$@" ||
        status=$?
    exit "$status"
}
