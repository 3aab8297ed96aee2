# shellcheck shell=bash disable=SC2154,SC2034  # case_name, glimmora, shots: the script's; saver_pid: for it
# Sourced by the Wayland tests: a compositor of the test's own (sway or
# weston, headless, software rendering), run by an unprivileged user as
# sway insists, with a private runtime folder; screenshots of its outputs;
# and the clean-up of everything the test started, whatever happens.
#
# The script sets `case_name` before sourcing. Everything lives in
# $session_dir (readable by the compositor's user); programs started with
# start_as_user keep their output in $session_dir/NAME.out and .err.

unset DISPLAY WAYLAND_DISPLAY XAUTHORITY SWAYSOCK
session_dir="$(mktemp -d /tmp/glimmora-wayland-test.XXXXXX)"
chmod 755 "$session_dir"
runtime_dir="$session_dir/run"
mkdir -m 700 "$runtime_dir"
# What the compositor's user writes: screenshots, exit statuses, its HOME.
user_dir="$session_dir/user"
mkdir -m 700 "$user_dir"
compositor_pid=""
started=()
wayland_user="${GLIMMORA_WAYLAND_TEST_USER:-glimmora-e2e}"

end_session() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    if [[ -n "$compositor_pid" ]]; then
        kill "$compositor_pid" 2>/dev/null || true
        for _ in $(seq 30); do kill -0 "$compositor_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$compositor_pid" 2>/dev/null || true
    fi
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$session_dir"
}
trap end_session EXIT

fail() {
    echo "FAIL ($case_name): $*" >&2
    local f
    for f in "$session_dir"/*.err "$session_dir"/*.log; do
        [[ -s "$f" ]] && { echo "--- ${f##*/} (last lines):"; tail -n 15 "$f"; } >&2
    done
    exit 1
}

# skip WHY...: the case cannot run here (exit 77: ctest reports it skipped).
skip() {
    echo "SKIP ($case_name): $*"
    exit 77
}

# The compositor's user: made once when we are root (a system user without a
# home or a login shell), ourselves otherwise.
if [[ "$(id -u)" == 0 ]]; then
    if ! getent passwd "$wayland_user" >/dev/null; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
            "$wayland_user" >"$session_dir/useradd.log" 2>&1 || getent passwd "$wayland_user" >/dev/null ||
            skip "running as root, and the user $wayland_user cannot be made; sway refuses root"
    fi
    chown "$wayland_user" "$runtime_dir" "$user_dir"
    runuser -u "$wayland_user" -- true 2>/dev/null ||
        skip "running as root, and commands cannot run as $wayland_user; sway refuses root"
fi

# as_user COMMAND...: runs COMMAND in the session (its runtime folder, its
# compositor), as the compositor's user.
as_user() {
    local environment=(env XDG_RUNTIME_DIR="$runtime_dir" HOME="$user_dir")
    # Only once there is a compositor: sway takes even an empty SWAYSOCK for
    # the path of its own socket.
    [[ -n "${wayland_display:-}" ]] && environment+=(WAYLAND_DISPLAY="$wayland_display")
    [[ -n "${sway_socket:-}" ]] && environment+=(SWAYSOCK="$sway_socket")
    if [[ "$(id -u)" == 0 ]]; then
        environment=(runuser -u "$wayland_user" -- "${environment[@]}")
    fi
    "${environment[@]}" "$@"
}

# descendant PID NAME: the process called NAME at or below PID, if any.
descendant() {
    local queue=("$1") pid
    while ((${#queue[@]})); do
        pid="${queue[0]}"
        queue=("${queue[@]:1}")
        [[ "$(ps -o comm= -p "$pid" 2>/dev/null)" == "$2" ]] && { echo "$pid"; return 0; }
        # shellcheck disable=SC2207
        queue+=($(pgrep -P "$pid"))
    done
    return 1
}

# start_as_user NAME PROCESS COMMAND...: in the background, output in
# NAME.out and NAME.err; the pid of the process called PROCESS that it
# starts (below runuser, env and shells) in $last_pid.
start_as_user() {
    local name="$1" process="$2" wrapper
    shift 2
    as_user "$@" >"$session_dir/$name.out" 2>"$session_dir/$name.err" </dev/null &
    wrapper=$!
    started+=("$wrapper")
    last_pid=""
    for _ in $(seq 250); do
        last_pid="$(descendant "$wrapper" "$process")" && break
        alive "$wrapper" || break
        sleep 0.02
    done
    [[ -n "$last_pid" ]] || fail "$process did not start: $(cat "$session_dir/$name.err")"
    started+=("$last_pid")
}

# alive PID: true while that process runs (a zombie does not count).
alive() {
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null | tr -d '[:space:]')"
    [[ -n "$state" && "$state" != Z* ]]
}

# ends_within SECONDS PID: true when the process ends within that time.
ends_within() {
    for _ in $(seq $(($1 * 20))); do
        alive "$2" || return 0
        sleep 0.05
    done
    ! alive "$2"
}

# exit_status NAME: the status a program started with start_as_user ended with
# (recorded by the wrapper in NAME.status).
exit_status() { cat "$user_dir/$1.status" 2>/dev/null || echo none; }

# start_saver NAME [VAR=VALUE...]: glimmora /s in the session; pid in
# $saver_pid, status later in NAME.status.
start_saver() {
    local name="$1"
    shift
    # shellcheck disable=SC2016  # expanded by that shell
    start_as_user "$name" glimmora env "$@" sh -c '"$0" /s; echo $? >"$1"' "$glimmora" \
        "$user_dir/$name.status"
    saver_pid="$last_pid"
}

# start_sway CONFIG OUTPUTS: sway headless with that many outputs and the
# configuration text; waits until it answers. Sets wayland_display and
# sway_socket.
start_sway() {
    command -v sway >/dev/null || skip "no sway (Debian package sway)"
    printf '%s\n' "xwayland disable" "$1" >"$session_dir/sway.config"
    start_as_user sway sway env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_HEADLESS_OUTPUTS="$2" sway --config "$session_dir/sway.config"
    compositor_pid=$last_pid
    local socket=""
    for _ in $(seq 100); do
        socket="$(find "$runtime_dir" -maxdepth 1 -name 'sway-ipc.*.sock' 2>/dev/null | head -1)"
        [[ -n "$socket" ]] && [[ -S "$runtime_dir/wayland-1" || -S "$runtime_dir/wayland-0" ]] && break
        alive "$compositor_pid" || fail "sway ended at start"
        sleep 0.1
    done
    [[ -n "$socket" ]] || fail "sway made no IPC socket within 10 s"
    sway_socket="$socket"
    wayland_display="$(basename "$(find "$runtime_dir" -maxdepth 1 -name 'wayland-*' -type s | head -1)")"
    for _ in $(seq 50); do
        as_user swaymsg -t get_version >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "sway does not answer"
}

# start_weston WxH: weston headless with its desktop shell (no layer shell;
# full-screen windows over a black background) and its screenshot
# interface. Weston 10's kiosk shell would do as well, but it shows no window
# at all on a headless output without a seat.
start_weston() {
    command -v weston >/dev/null || skip "no weston (Debian package weston)"
    start_as_user weston weston weston --backend=headless-backend.so --use-pixman --shell=desktop-shell.so \
        --debug --socket=wayland-7 --width="${1%x*}" --height="${1#*x}"
    compositor_pid=$last_pid
    wayland_display=wayland-7
    for _ in $(seq 100); do
        [[ -S "$runtime_dir/wayland-7" ]] && return 0
        alive "$compositor_pid" || fail "weston ended at start"
        sleep 0.1
    done
    fail "weston made no socket within 10 s"
}

# swaymsg ARGS...: as the compositor's user; fails the case when sway refuses.
sway_command() {
    as_user swaymsg "$@" >"$session_dir/swaymsg.out" 2>&1 ||
        fail "swaymsg $* failed: $(cat "$session_dir/swaymsg.out")"
}

# shot OUTPUT NAME: the output's picture as $shots/NAME.ppm (its own pixels);
# prints the path.
shot() {
    local file="$user_dir/shot-$2.ppm"
    as_user grim -o "$1" -t ppm "$file" 2>"$session_dir/grim.err" ||
        fail "grim -o $1 failed: $(cat "$session_dir/grim.err")"
    cp "$file" "$shots/$2.ppm"
    echo "$shots/$2.ppm"
}

# colours FILE: how many distinct colours a picture holds.
colours() { convert "$1" -format %k info:; }

# wait_plasma OUTPUT NAME SECONDS: waits until the output shows at least 100
# colours; prints the screenshot's path.
wait_plasma() {
    local file best=0 n
    for _ in $(seq $(($3 * 4))); do
        file="$(shot "$1" "$2")"
        n="$(colours "$file")"
        ((n > best)) && best=$n
        ((best >= 100)) && { echo "$file"; return 0; }
        sleep 0.25
    done
    fail "$1 shows only $best colours within $3 s"
}
