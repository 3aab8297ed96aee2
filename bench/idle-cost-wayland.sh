#!/usr/bin/env bash
# What glimmora-idle costs while the user works, on its Wayland and GNOME
# idle sources: sway headless (KDE's idle protocol), KWin (the standard idle
# notification) and Mutter headless (its idle monitor on the session bus),
# each with a session bus of its own. It watches with its default 5 minutes
# while the user is active the whole period: keys typed (wtype) on sway,
# activity through KDE's idle protocol on KWin, pointer motions through
# Mutter's remote desktop interface. Prints, per desktop, its wake-ups per
# second (context switches from /proc/PID/status), its CPU over the period
# (% of one core) and its resident memory.
# Goals: 0 wake-ups a second (event-driven), CPU <= 0.05 %, resident
# memory < 8 MB.
#
#   bench/idle-cost-wayland.sh [--build DIR] [SECONDS] [sway|kwin|mutter ...]
#       (defaults: build; 60 seconds; all three)
# sway and KWin refuse root: as root, everything runs as an unprivileged user
# made for it (GLIMMORA_TEST_USER, default glimmora-e2e), as in the tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
seconds=60
desktops=()
while (($#)); do
    case "$1" in
    --build) build="$2"; shift 2 ;;
    [0-9]*) seconds="$1"; shift ;;
    sway | kwin | mutter) desktops+=("$1"); shift ;;
    *) echo "usage: idle-cost-wayland.sh [--build DIR] [SECONDS] [sway|kwin|mutter ...]" >&2; exit 2 ;;
    esac
done
((${#desktops[@]})) || desktops=(sway kwin mutter)
for program in bin/glimmora bin/glimmora-idle tests/glimmora_user_activity tests/glimmora_mutter_input; do
    [[ -x "$build/$program" ]] || { echo "idle-cost-wayland: no $build/$program (build it first)" >&2; exit 2; }
done

# shellcheck source=bench/lib/measure.sh
source "$root/bench/lib/measure.sh"
use_unprivileged_user
mkdir "$work/bin"
cp "$build/bin/glimmora" "$build/bin/glimmora-idle" "$build/tests/glimmora_user_activity" \
    "$build/tests/glimmora_mutter_input" "$work/bin/"
chmod -R 755 "$work/bin"

status_kb() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }

# What a start that failed left behind, for the line wait_for prints.
start_failure_details() { echo "$(cat "$work"/idle-*.err 2>/dev/null) $(tail -n 5 "$work"/*.log)"; }

# measure DESKTOP: the compositor, glimmora-idle on it, the user active for
# the period; prints one line of figures.
measure() {
    local desktop="$1" run="$work/run-$1"
    mkdir -m 700 "$run"
    ((${#as_user[@]})) && chown "$user" "$run"
    local environment=(env XDG_RUNTIME_DIR="$run" HOME="$run" WAYLAND_DISPLAY=wl-bench
        DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus")
    "${as_user[@]}" "${environment[@]}" dbus-daemon --session --nofork --address="unix:path=$run/bus" \
        >/dev/null 2>&1 &
    pids+=("$!")
    local compositor=()
    case "$desktop" in
    sway)
        printf 'xwayland disable\noutput HEADLESS-1 mode 1280x720 position 0 0\n' >"$work/sway.config"
        compositor=(env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
            WLR_HEADLESS_OUTPUTS=1 sway --config "$work/sway.config") ;;
    kwin)
        # A copy: the installed one carries file capabilities this machine
        # will not execute; Qt's platform plugin wants the name.
        mkdir -p "$work/kwin" && cp /usr/bin/kwin_wayland "$work/kwin/" && chmod -R 755 "$work/kwin"
        compositor=("$work/kwin/kwin_wayland" --virtual --width 1280 --height 720 --no-lockscreen
            --no-global-shortcuts --socket wl-bench) ;;
    mutter)
        compositor=(mutter --headless --wayland --no-x11 --virtual-monitor 1280x720 --wayland-display wl-bench) ;;
    esac
    for _ in $(seq 50); do [[ -S "$run/bus" ]] && break; sleep 0.1; done
    "${as_user[@]}" "${environment[@]}" "${compositor[@]}" >"$work/$desktop.log" 2>&1 &
    pids+=("$!")
    for _ in $(seq 150); do
        [[ -S "$run/wl-bench" || -S "$run/wayland-1" ]] && break
        sleep 0.1
    done
    # A compositor answers a moment after its socket appears.
    sleep 2
    # sway names its own socket.
    [[ "$desktop" == sway ]] && environment+=(WAYLAND_DISPLAY=wayland-1)
    "${as_user[@]}" "${environment[@]}" "$work/bin/glimmora-idle" --verbose >"$work/idle.out" 2>"$work/idle-$desktop.err" &
    local wrapper=$!
    pids+=("$wrapper")
    local idle
    idle="$(wait_for "$wrapper" glimmora-idle)"
    pids+=("$idle")
    sleep 2
    kill -0 "$idle" 2>/dev/null || { echo "idle-cost-wayland: glimmora-idle ended on $desktop: $(cat "$work/idle-$desktop.err")" >&2; exit 1; }
    local source
    source="$(sed -n 's/^glimmora-idle: watching \([^,]*\),.*/\1/p' "$work/idle-$desktop.err")"

    # The user at work for the whole period.
    (
        while true; do
            case "$desktop" in
            sway) "${as_user[@]}" "${environment[@]}" wtype -k shift >/dev/null 2>&1 || true; sleep 0.2 ;;
            kwin) "${as_user[@]}" "${environment[@]}" "$work/bin/glimmora_user_activity" >/dev/null 2>&1 || true; sleep 0.2 ;;
            mutter) "${as_user[@]}" "${environment[@]}" "$work/bin/glimmora_mutter_input" >/dev/null 2>&1 || true ;;
            esac
        done
    ) &
    local user_at_work=$!
    pids+=("$user_at_work")

    local s0 c0 t0 s1 c1 t1
    s0=$(context_switches "$idle"); c0=$(cpu_ns "$idle"); t0=$(date +%s%N)
    sleep "$seconds"
    s1=$(context_switches "$idle"); c1=$(cpu_ns "$idle"); t1=$(date +%s%N)
    kill "$user_at_work" 2>/dev/null || true
    kill -0 "$idle" 2>/dev/null || { echo "idle-cost-wayland: glimmora-idle ended on $desktop" >&2; exit 1; }
    local rss hwm
    rss=$(status_kb "$idle" VmRSS)
    hwm=$(status_kb "$idle" VmHWM)
    grep -q "started the saver" "$work/idle-$desktop.err" &&
        echo "idle-cost-wayland: note: the saver started on $desktop, the user was not seen" >&2
    kill "$idle" 2>/dev/null || true
    pkill -TERM -P "$wrapper" 2>/dev/null || true
    awk -v d="$desktop" -v src="$source" -v s="$((s1 - s0))" -v c="$((c1 - c0))" -v t="$((t1 - t0))" \
        -v rss="$rss" -v hwm="$hwm" 'BEGIN {
            wakes = s / (t / 1e9); cpu = 100 * c / t
            ok = (wakes < 0.05 && cpu <= 0.05 && hwm < 8192)
            printf "%-7s %-30s %6.0f %8d %10.3f %9.4f %6.1f %6.1f  %s\n", d, src, t / 1e9, s, wakes, cpu,
                rss / 1024, hwm / 1024, ok ? "goals met" : "GOAL MISSED"
        }'
}

echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; the user active all along"
printf "%-7s %-30s %6s %8s %10s %9s %6s %6s\n" desktop source s wake-ups "wakes/s" "CPU %" "RSS MB" "peak"
for desktop in "${desktops[@]}"; do
    measure "$desktop"
done
