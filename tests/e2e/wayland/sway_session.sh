# shellcheck shell=bash disable=SC2154,SC2034  # session.sh's and the script's names; saver_pid: for it
# What only the Wayland tests need, on top of lib/session.sh and
# lib/daemon_user.sh (source those first): a compositor of the test's own
# (sway or weston, headless, software rendering), run by the unprivileged
# user as sway insists, with a private runtime folder; pictures of its
# outputs; the saver started in it.
#
#   runtime_dir, user_dir   the user's own 0700 XDG_RUNTIME_DIR and HOME (what
#                           it writes: pictures, exit statuses)
#   start_as_user NAME PROCESS COMMAND...   `start` as the user, in the session
#   start_sway CONFIG OUTPUTS, start_weston WxH: compositor_pid; as_user then
#                           reaches it (WAYLAND_DISPLAY, SWAYSOCK)
#   sway_command ARGS...    swaymsg, failing the case when sway refuses
#   start_nested_sway, outer_command ARGS...   a sway inside the sway (its
#                           output drawn only while its window is seen)
#   screenshot NAME [OUTPUT]  grim (or weston-screenshooter); wait_plasma uses it
#   start_saver NAME [VAR=VALUE...], recorded_status NAME

# shellcheck source=../lib/process_tree.sh
source "$e2e_lib/process_tree.sh"

# The test's own compositor only: no X display to fall back on either.
unset DISPLAY SWAYSOCK
runtime_dir="$session_dir/run"
mkdir -m 700 "$runtime_dir"
user_dir="$session_dir/user"
mkdir -m 700 "$user_dir"
ensure_daemon_user "sway refuses root"
give_to_daemon_user "$runtime_dir" "$user_dir"
daemon_environment=(XDG_RUNTIME_DIR="$runtime_dir" HOME="$user_dir")
compositor=""
compositor_pid=""

# start_as_user NAME PROCESS COMMAND...: `start` as the compositor's user; the
# pid of the process called PROCESS that it starts (below runuser, env and
# shells) in $last_pid, ended at the end before the one it runs under.
start_as_user() {
    local name="$1" process="$2" wrapper _
    shift 2
    start "$name" as_user "$@"
    wrapper=$last_pid
    last_pid=""
    for _ in $(seq 250); do
        last_pid="$(descendant "$wrapper" "$process")" && break
        alive "$wrapper" || break
        sleep 0.02
    done
    [[ -n "$last_pid" ]] || fail "$process did not start: $(cat "$session_dir/$name.err")"
    on_exit end_process "$last_pid"
}

# recorded_status NAME: the status a saver started with start_saver ended with
# (its shell writes it to NAME.status), "none" before it ends.
recorded_status() { cat "$user_dir/$1.status" 2>/dev/null || echo none; }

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
# configuration text; waits until it answers.
start_sway() {
    command -v sway >/dev/null || skip "no sway (Debian package sway)"
    printf '%s\n' "xwayland disable" "$1" >"$session_dir/sway.config"
    start_as_user sway sway env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_HEADLESS_OUTPUTS="$2" sway --config "$session_dir/sway.config"
    compositor=sway
    compositor_pid=$last_pid
    local socket="" _
    for _ in $(seq 100); do
        socket="$(find "$runtime_dir" -maxdepth 1 -name 'sway-ipc.*.sock' 2>/dev/null | head -1)"
        [[ -n "$socket" ]] && [[ -S "$runtime_dir/wayland-1" || -S "$runtime_dir/wayland-0" ]] && break
        alive "$compositor_pid" || fail "sway ended at start"
        sleep 0.1
    done
    [[ -n "$socket" ]] || fail "sway made no IPC socket within 10 s"
    # Only now: sway takes even an empty SWAYSOCK for the path of its own socket.
    daemon_environment+=(
        WAYLAND_DISPLAY="$(basename "$(find "$runtime_dir" -maxdepth 1 -name 'wayland-*' -type s | head -1)")"
        SWAYSOCK="$socket")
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
    compositor=weston
    compositor_pid=$last_pid
    daemon_environment+=(WAYLAND_DISPLAY=wayland-7)
    local _
    for _ in $(seq 100); do
        [[ -S "$runtime_dir/wayland-7" ]] && return 0
        alive "$compositor_pid" || fail "weston ended at start"
        sleep 0.1
    done
    fail "weston made no socket within 10 s"
}

# sway_command ARGS...: swaymsg as the compositor's user; fails the case when
# sway refuses.
sway_command() {
    as_user swaymsg "$@" >"$session_dir/swaymsg.out" 2>&1 ||
        fail "swaymsg $* failed: $(cat "$session_dir/swaymsg.out")"
}

# screenshot NAME [OUTPUT]: on sway the output's own pixels (every output at
# scale 1 without OUTPUT) as $shots/NAME.ppm; on weston its one output as
# $shots/NAME.png. Prints the path.
screenshot() {
    if [[ "$compositor" == weston ]]; then
        # weston-screenshooter writes wayland-screenshot-*.png into its folder.
        local picture
        rm -f "$user_dir"/wayland-screenshot-*.png
        (cd "$user_dir" && as_user weston-screenshooter >/dev/null 2>"$session_dir/screenshooter.err") ||
            fail "weston-screenshooter failed: $(cat "$session_dir/screenshooter.err")"
        picture="$(find "$user_dir" -maxdepth 1 -name "wayland-screenshot-*.png" | head -1)"
        [[ -n "$picture" ]] || fail "weston-screenshooter made no picture"
        cp "$picture" "$shots/$1.png"
        echo "$shots/$1.png"
        return 0
    fi
    local file="$user_dir/shot-$1.ppm" from=(-s 1)
    [[ -n "${2:-}" ]] && from=(-o "$2")
    as_user grim "${from[@]}" -t ppm "$file" 2>"$session_dir/grim.err" ||
        fail "grim ${from[*]} failed: $(cat "$session_dir/grim.err")"
    cp "$file" "$shots/$1.ppm"
    echo "$shots/$1.ppm"
}

# start_nested_sway: a second sway 1.7 inside the first (start_sway first),
# its one output WL-1 a window there. as_user, start_saver and screenshot
# reach the inner one from now on; outer_command ARGS... is swaymsg to the
# outer one. The inner output takes frames only while its window is seen: on
# another workspace of the outer sway, it draws nothing and sends its clients
# no frame callbacks, as an output switched off does (sway 1.7 cannot power
# its headless outputs down: wlroots 0.15 refuses, and `dpms off` fails).
start_nested_sway() {
    local outer_socket="" socket="" _ old
    for old in "${daemon_environment[@]}"; do
        [[ "$old" == SWAYSOCK=* ]] && outer_socket="${old#SWAYSOCK=}"
    done
    outer_swaysock="$outer_socket"
    local before
    before="$(find "$runtime_dir" -maxdepth 1 -name 'wayland-*' -type s | sort)"
    printf '%s\n' "xwayland disable" >"$session_dir/inner-sway.config"
    start_as_user inner-sway sway env WLR_BACKENDS=wayland WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_WL_OUTPUTS=1 sway --config "$session_dir/inner-sway.config"
    local inner_pid=$last_pid
    for _ in $(seq 100); do
        socket="$(find "$runtime_dir" -maxdepth 1 -name "sway-ipc.*.$inner_pid.sock" | head -1)"
        [[ -n "$socket" ]] && break
        alive "$inner_pid" || fail "the inner sway ended at start: $(tail -3 "$session_dir/inner-sway.err")"
        sleep 0.1
    done
    [[ -n "$socket" ]] || fail "the inner sway made no IPC socket within 10 s"
    # Its display: the socket that was not there before it.
    local display
    display="$(comm -13 <(echo "$before") \
        <(find "$runtime_dir" -maxdepth 1 -name 'wayland-*' -type s | sort) | head -1)"
    [[ -n "$display" ]] || fail "the inner sway made no Wayland socket"
    display="$(basename "$display")"
    daemon_environment+=(WAYLAND_DISPLAY="$display" SWAYSOCK="$socket")
    for _ in $(seq 50); do
        as_user swaymsg -t get_outputs 2>/dev/null | grep -q '"name": "WL-1"' && return 0
        sleep 0.1
    done
    fail "the inner sway has no output WL-1"
}

# outer_command ARGS...: swaymsg to the outer sway; fails the case when it refuses.
outer_command() {
    as_user env SWAYSOCK="$outer_swaysock" swaymsg "$@" >"$session_dir/swaymsg.out" 2>&1 ||
        fail "outer swaymsg $* failed: $(cat "$session_dir/swaymsg.out")"
}
