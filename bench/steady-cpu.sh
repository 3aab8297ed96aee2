#!/usr/bin/env bash
# The saver's steady-state cost beside a comparable program, screen size by
# screen size.
#
# For each screen size, on a virtual screen of that size, runs `glimmora /s`
# alone and then, in the same run, the `interference` hack of XScreenSaver
# with its defaults (--root), and measures each in its steady state (picture
# complete, palette animating): the program's own CPU, the X server's CPU
# (both in % of one core), the screen updates per second and the program's
# resident memory. With --before, an earlier build of glimmora is measured
# too, so the change is seen side by side.
# Goals: glimmora's own CPU <= 1.5 % of a core, its memory < 16 MB,
# glimmora + X server <= half of interference's and <= 1.2 x the earlier
# build's, 33 updates per second.
#
#   bench/steady-cpu.sh [--saver PATH] [--before PATH] [WxH ...]
#       (defaults: build/bin/glimmora; 640x480 1920x1080 3840x2160)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
saver="$root/build/bin/glimmora"
before=""
peer=/usr/libexec/xscreensaver/interference
warmup=3    # seconds until the first picture is complete
window=10   # seconds of CPU measured
ticks=5     # seconds of updates counted
sizes=()
while (($#)); do
    case "$1" in
    --saver) saver="$2"; shift 2 ;;
    --before) before="$2"; shift 2 ;;
    [0-9]*x[0-9]*) sizes+=("$1"); shift ;;
    *) echo "usage: steady-cpu.sh [--saver PATH] [--before PATH] [WxH ...]" >&2; exit 2 ;;
    esac
done
((${#sizes[@]})) || sizes=(640x480 1920x1080 3840x2160)

[[ -x "$saver" ]] || { echo "steady-cpu: no saver at $saver (build first)" >&2; exit 2; }
[[ -z "$before" || -x "$before" ]] || { echo "steady-cpu: no earlier build at $before" >&2; exit 2; }
[[ -x "$peer" ]] || { echo "steady-cpu: no $peer (package xscreensaver-data-extra)" >&2; exit 2; }

# shellcheck source=bench/lib/measure.sh
source "$root/bench/lib/measure.sh"

# measure SIZE COMMAND... : prints "cpu% x% updates rss_kb"
measure() {
    local size="$1"; shift
    local fifo="$work/displayfd"
    rm -f "$fifo"; mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    local xpid=$!
    pids+=("$xpid")
    local display
    read -r -t 15 display < "$fifo" || { echo "steady-cpu: Xvfb did not start" >&2; exit 1; }
    DISPLAY=":$display" "$@" >/dev/null 2>&1 &
    local ppid=$!
    pids+=("$ppid")
    sleep "$warmup"
    kill -0 "$ppid" 2>/dev/null || { echo "steady-cpu: $* ended early" >&2; exit 1; }
    local p0 x0 t0 p1 x1 t1
    p0=$(cpu_ns "$ppid"); x0=$(cpu_ns "$xpid"); t0=$(date +%s%N)
    sleep "$window"
    p1=$(cpu_ns "$ppid"); x1=$(cpu_ns "$xpid"); t1=$(date +%s%N)
    local rate rss
    rate=$(DISPLAY=":$display" "$work/frame-count" "$ticks")
    rss=$(awk '/^VmRSS/ {print $2}' /proc/"$ppid"/status)
    kill "$ppid" 2>/dev/null || true; wait "$ppid" 2>/dev/null || true
    kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true
    awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) -v r="$rate" -v m="$rss" \
        'BEGIN { printf "%.3f %.3f %s %d\n", 100 * p / t, 100 * x / t, r, m }'
}

echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf "%-10s %-16s %8s %8s %8s %10s %8s\n" size program program "X server" total updates/s "RSS MB"
failed=0
for size in "${sizes[@]}"; do
    read -r gp gx gr gm < <(measure "$size" "$saver" /s)
    read -r pp px pr pm < <(measure "$size" "$peer" --root)
    bp="" bx="" br="" bm=""
    [[ -n "$before" ]] && read -r bp bx br bm < <(measure "$size" "$before" /s)
    awk -v size="$size" -v gp="$gp" -v gx="$gx" -v gr="$gr" -v gm="$gm" \
        -v pp="$pp" -v px="$px" -v pr="$pr" -v pm="$pm" \
        -v bp="$bp" -v bx="$bx" -v br="$br" -v bm="$bm" 'BEGIN {
        row = "%-10s %-16s %7.2f%% %7.2f%% %7.2f%% %10.2f %8.1f\n"
        g = gp + gx; p = pp + px
        printf row, size, "glimmora /s", gp, gx, g, gr, gm / 1024
        if (bp != "") printf row, size, "earlier build", bp, bx, bp + bx, br, bm / 1024
        printf row, size, "interference", pp, px, p, pr, pm / 1024
        unmet = ""
        if (gp > 1.5) unmet = unmet " own CPU"
        if (gm >= 16 * 1024) unmet = unmet " memory"
        if (g > p / 2) unmet = unmet " vs interference"
        if (gr < 32.5) unmet = unmet " updates"
        printf "%-10s glimmora / interference %.2f", size, (p > 0 ? g / p : 0)
        if (bp != "") {
            printf ", glimmora / earlier build %.2f", g / (bp + bx)
            if (g > 1.2 * (bp + bx)) unmet = unmet " vs earlier build"
        }
        printf "; goals %s\n", (unmet == "" ? "met" : "NOT met:" unmet)
        exit unmet != ""
    }' || failed=1
done
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "goals: glimmora CPU <= 1.5 %, RSS < 16 MB, with the X server <= 0.5 x interference" \
    "(and <= 1.2 x the earlier build), >= 32.5 updates/s"
exit "$failed"
