#!/usr/bin/env bash
# The saver's steady-state cost on Wayland beside X11, screen size by screen
# size, in one run.
#
# For each size: sway headless (pixman: the compositor scales in software)
# with one output of that size runs `glimmora /s` as a layer-shell client,
# first with the compositor scaling the picture (wp_viewporter), then with
# the program scaling it (GLIMMORA_NO_VIEWPORTER=1); then the X11 path on an
# Xvfb screen of that size. Each is measured in its steady state (picture
# complete, palette animating): the program's own CPU and the display
# server's (sway or Xvfb), in % of one core, the screen updates per second
# and the program's resident memory.
# Goals: glimmora's own CPU <= 1.5 % of a core and its memory < 16 MB at every
# size, 33 updates per second (>= 32.5 measured).
#
#   bench/steady-cpu-wayland.sh [--saver PATH] [WxH ...]
#       (defaults: build/bin/glimmora; 640x480 1920x1080 3840x2160)
# sway refuses to run as root: as root, the compositor and the saver run as
# an unprivileged user made for it (GLIMMORA_TEST_USER, default
# glimmora-e2e), as in the end-to-end tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
saver="$root/build/bin/glimmora"
warmup=3    # seconds until the first picture is complete
window=10   # seconds of CPU measured
ticks=5     # seconds of updates counted
sizes=()
while (($#)); do
    case "$1" in
    --saver) saver="$2"; shift 2 ;;
    [0-9]*x[0-9]*) sizes+=("$1"); shift ;;
    *) echo "usage: steady-cpu-wayland.sh [--saver PATH] [WxH ...]" >&2; exit 2 ;;
    esac
done
((${#sizes[@]})) || sizes=(640x480 1920x1080 3840x2160)

[[ -x "$saver" ]] || { echo "steady-cpu-wayland: no saver at $saver (build first)" >&2; exit 2; }
for tool in sway Xvfb wayland-scanner cc; do
    command -v "$tool" >/dev/null || { echo "steady-cpu-wayland: no $tool" >&2; exit 2; }
done

# shellcheck source=bench/lib/measure.sh
source "$root/bench/lib/measure.sh"
use_unprivileged_user

# The Wayland counter: damaged frames of the output, through screencopy.
xml="$root/bench/protocols/wlr-screencopy-unstable-v1.xml"
wayland-scanner client-header "$xml" "$work/wlr-screencopy-unstable-v1-client-protocol.h"
wayland-scanner private-code "$xml" "$work/screencopy.c"
cc -O2 -I"$work" -o "$work/wayland-frame-count" "$root/bench/wayland-frame-count.c" \
    "$work/screencopy.c" -lwayland-client
cp "$saver" "$work/glimmora"
chmod 755 "$work"/*

# sample SERVER_PID SAVER_PID COUNTER...: after the warm-up, "cpu% server% updates rss_kb".
sample() {
    local server="$1" program="$2"
    shift 2
    sleep "$warmup"
    kill -0 "$program" 2>/dev/null || { echo "steady-cpu-wayland: the saver ended early" >&2; exit 1; }
    local p0 s0 t0 p1 s1 t1 rate rss
    p0=$(cpu_ns "$program"); s0=$(cpu_ns "$server"); t0=$(date +%s%N)
    sleep "$window"
    p1=$(cpu_ns "$program"); s1=$(cpu_ns "$server"); t1=$(date +%s%N)
    rate=$("$@")
    rss=$(awk '/^VmRSS/ {print $2}' /proc/"$program"/status)
    awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v t=$((t1 - t0)) -v r="$rate" -v m="$rss" \
        'BEGIN { printf "%.3f %.3f %s %d\n", 100 * p / t, 100 * s / t, r, m }'
}

# measure_wayland SIZE [VAR=VALUE...]: sway with one output of SIZE, the saver on it.
measure_wayland() {
    local size="$1" run="$work/run-$RANDOM"
    shift
    mkdir -m 700 "$run"
    ((${#as_user[@]})) && chown "$user" "$run"
    printf 'xwayland disable\noutput HEADLESS-1 mode %s position 0 0\n' "$size" >"$work/sway.config"
    local environment=(env XDG_RUNTIME_DIR="$run" HOME="$work")
    "${as_user[@]}" "${environment[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 sway --config "$work/sway.config" \
        >"$work/sway.log" 2>&1 &
    local wrapper=$!
    pids+=("$wrapper")
    local sway
    sway="$(wait_for "$wrapper" sway)"
    pids+=("$sway")
    for _ in $(seq 100); do [[ -S "$run/wayland-1" ]] && break; sleep 0.1; done
    environment+=(WAYLAND_DISPLAY=wayland-1)
    "${as_user[@]}" "${environment[@]}" "$@" "$work/glimmora" /s >/dev/null 2>&1 &
    local program
    program="$(wait_for $! glimmora)"
    pids+=("$program")
    sample "$sway" "$program" "${as_user[@]}" "${environment[@]}" "$work/wayland-frame-count" "$ticks"
    kill "$program" 2>/dev/null || true
    kill "$sway" 2>/dev/null || true
    wait "$wrapper" 2>/dev/null || true
}

# measure_x11 SIZE: Xvfb of SIZE, the saver on it.
measure_x11() {
    local fifo="$work/displayfd"
    rm -f "$fifo"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    local xvfb=$!
    pids+=("$xvfb")
    local display
    read -r -t 15 display <"$fifo" || { echo "steady-cpu-wayland: Xvfb did not start" >&2; exit 1; }
    env -u WAYLAND_DISPLAY DISPLAY=":$display" "$work/glimmora" /s >/dev/null 2>&1 &
    local program=$!
    pids+=("$program")
    sample "$xvfb" "$program" env DISPLAY=":$display" "$work/frame-count" "$ticks"
    kill "$program" "$xvfb" 2>/dev/null || true
    wait "$program" "$xvfb" 2>/dev/null || true
}

echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf "%-10s %-26s %8s %8s %8s %10s %7s\n" size path glimmora server total updates/s "RSS MB"
failed=0
for size in "${sizes[@]}"; do
    read -r wp ws wr wm < <(measure_wayland "$size")
    read -r cp cs cr cm < <(measure_wayland "$size" env GLIMMORA_NO_VIEWPORTER=1)
    read -r xp xs xr xm < <(measure_x11 "$size")
    awk -v size="$size" -v wp="$wp" -v ws="$ws" -v wr="$wr" -v wm="$wm" \
        -v cp="$cp" -v cs="$cs" -v cr="$cr" -v cm="$cm" \
        -v xp="$xp" -v xs="$xs" -v xr="$xr" -v xm="$xm" 'BEGIN {
        row = "%-10s %-26s %7.2f%% %7.2f%% %7.2f%% %10.2f %7.1f\n"
        printf row, size, "Wayland, sway scales", wp, ws, wp + ws, wr, wm / 1024
        printf row, size, "Wayland, the program scales", cp, cs, cp + cs, cr, cm / 1024
        printf row, size, "X11 on Xvfb", xp, xs, xp + xs, xr, xm / 1024
        unmet = ""
        if (wp > 1.5) unmet = unmet " own CPU"
        if (wm >= 16 * 1024) unmet = unmet " memory"
        if (wr < 32.5) unmet = unmet " updates"
        if (xr < 32.5) unmet = unmet " X11 updates"
        printf "%-10s Wayland / X11 (program + server) %.2f; goals %s\n", size,
            (xp + xs > 0 ? (wp + ws) / (xp + xs) : 0), (unmet == "" ? "met" : "NOT met:" unmet)
        exit unmet != ""
    }' || failed=1
done
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "goals (Wayland, sway scaling): glimmora CPU <= 1.5 %, RSS < 16 MB, >= 32.5 updates/s;" \
    "the server's CPU is sway's pixman scaling (on a GPU compositor, GPU work)"
exit "$failed"
