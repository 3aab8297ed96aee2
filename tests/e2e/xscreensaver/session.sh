# shellcheck shell=bash
# Sourced by the hack's tests: a virtual screen of the test's own, screenshots,
# and the clean-up of everything the test started, whatever happens.
#
# Needs: GLIMMORA_SHOTS (a folder for screenshots).

# shellcheck source=../lib/virtual_screen.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/virtual_screen.sh"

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

# skip WHY...: the case cannot run here (exit 77, which ctest reports as skipped).
skip() {
    echo "SKIP: $*"
    exit 77
}

# start_screen WxH: an Xvfb of that size; sets DISPLAY.
start_screen() {
    start_virtual_screen "$session_dir" "${1}x24" || fail "no virtual screen"
    xvfb_pid=$virtual_screen_pid
}

# screenshot NAME: the whole screen as $GLIMMORA_SHOTS/NAME.png; prints the path.
screenshot() {
    local file="$GLIMMORA_SHOTS/$1.png"
    screenshot_to "$file"
    echo "$file"
}

# wait_gone PID SECONDS: true when the process has ended within that time.
wait_gone() {
    for _ in $(seq $(($2 * 10))); do
        alive "$1" || return 0
        sleep 0.1
    done
    ! alive "$1"
}

# install_into BUILD PREFIX [DESTDIR]: cmake --install, quietly unless it fails.
install_into() {
    local build="$1" prefix="$2" destdir="${3:-}"
    DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" >"$session_dir/install.log" 2>&1 ||
        fail "cmake --install failed: $(cat "$session_dir/install.log")"
}
