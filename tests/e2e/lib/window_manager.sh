# shellcheck shell=bash disable=SC2154  # session_dir is session.sh's
# Sourced, after session.sh, by end-to-end tests that need a window manager
# on their X server, as on a desktop: xfwm4, which fits a full-screen window
# to one monitor unless asked to span several. It runs with a private session
# bus (its settings service needs one) and with its settings, caches and data
# inside the test's folder, so nothing lands in the home folder and nothing
# stays running.

# window_manager_usable: true when xfwm4 and a bus daemon are here.
window_manager_usable() {
    command -v xfwm4 >/dev/null 2>&1 && command -v dbus-daemon >/dev/null 2>&1
}

# start_window_manager: starts a bus and xfwm4 on $DISPLAY and waits (up to
# 30 s: it starts slowly on a busy machine) until it manages the screen and
# offers to span full-screen windows over several monitors. Returns 1 when it
# does not. Both end at the end of the session.
start_window_manager() {
    local dir="$session_dir/window-manager" _ check=""
    mkdir -p "$dir"
    window_manager_pids=()
    on_exit stop_window_manager
    # No accessibility bus or session manager: neither is started, nor looked for.
    local env=(HOME="$dir" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache"
        XDG_DATA_HOME="$dir/data" NO_AT_BRIDGE=1 GTK_A11Y=none)
    env "${env[@]}" dbus-daemon --session --nofork --address="unix:path=$dir/bus" \
        >"$dir/bus.log" 2>&1 &
    window_manager_pids+=($!)
    for _ in $(seq 100); do
        [[ -S "$dir/bus" ]] && break
        sleep 0.1
    done
    [[ -S "$dir/bus" ]] || { echo "no session bus: $(cat "$dir/bus.log")" >&2; return 1; }
    env -u SESSION_MANAGER "${env[@]}" DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus" \
        xfwm4 --compositor=off >"$dir/xfwm4.log" 2>&1 &
    window_manager_pids+=($!)
    for _ in $(seq 300); do
        check="$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')"
        [[ -n "$check" ]] && xprop -id "$check" _NET_WM_NAME >/dev/null 2>&1 && break
        check=""
        sleep 0.1
    done
    [[ -n "$check" ]] || { echo "xfwm4 did not start: $(cat "$dir/xfwm4.log")" >&2; return 1; }
    xprop -root _NET_SUPPORTED | grep -q _NET_WM_FULLSCREEN_MONITORS || {
        echo "the window manager cannot span several monitors" >&2
        return 1
    }
}

# stop_window_manager: ends what start_window_manager started (its settings
# service ends with the bus). Run at the end of the session.
stop_window_manager() {
    local pid
    for pid in "${window_manager_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${window_manager_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    window_manager_pids=()
}
