#!/usr/bin/env bash
# The saver's steady-state cost beside a comparable program.
#
# Runs `glimmora /s` alone on a 640 x 480 virtual screen for 20 seconds and
# prints, for the steady state (picture complete, palette animating): the CPU
# of the saver plus the X server, the ticks (screen updates) per second and
# the resident memory. Then the same, in the same run, for the `interference`
# hack of XScreenSaver with its defaults (--root), and the ratio of the two.
# Goal: glimmora at most half of the peer's CPU, 33 ticks/s, under 40 MB.
#
#   bench/steady-cpu.sh [path/to/glimmora]      (default: build/bin/glimmora)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
saver="${1:-$root/build/bin/glimmora}"
peer=/usr/libexec/xscreensaver/interference
warmup=3    # seconds until the first picture is complete
window=10   # seconds of CPU measured
ticks=5     # seconds of updates counted

[[ -x "$saver" ]] || { echo "steady-cpu: no saver at $saver (build first)" >&2; exit 2; }
[[ -x "$peer" ]] || { echo "steady-cpu: no $peer (package xscreensaver-data-extra)" >&2; exit 2; }

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cc -O2 -o "$work/frame-count" "$root/bench/frame-count.c" -lX11 -lXdamage

# CPU time of a process, all its threads, in nanoseconds.
cpu_ns() {
    local total=0 t
    for t in /proc/"$1"/task/*/schedstat; do
        read -r ns _ < "$t" || true
        total=$((total + ns))
    done
    echo "$total"
}

# measure NAME COMMAND... : prints "NAME cpu% x% ticks rss_kb"
measure() {
    local name="$1"; shift
    local fifo="$work/displayfd"
    rm -f "$fifo"; mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    local xpid=$!
    pids+=("$xpid")
    local display
    read -r -t 15 display < "$fifo" || { echo "steady-cpu: Xvfb did not start" >&2; exit 1; }
    DISPLAY=":$display" "$@" >/dev/null 2>&1 &
    local ppid=$!
    pids+=("$ppid")
    sleep "$warmup"
    kill -0 "$ppid" 2>/dev/null || { echo "steady-cpu: $name ended early" >&2; exit 1; }
    local p0 x0 t0 p1 x1 t1
    p0=$(cpu_ns "$ppid"); x0=$(cpu_ns "$xpid"); t0=$(date +%s%N)
    sleep "$window"
    p1=$(cpu_ns "$ppid"); x1=$(cpu_ns "$xpid"); t1=$(date +%s%N)
    local rate rss
    rate=$(DISPLAY=":$display" "$work/frame-count" "$ticks")
    rss=$(awk '/^VmRSS/ {print $2}' /proc/"$ppid"/status)
    kill "$ppid" 2>/dev/null || true; wait "$ppid" 2>/dev/null || true
    kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true
    awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) -v r="$rate" -v m="$rss" \
        'BEGIN { printf "%s %.3f %.3f %s %d\n", n, 100 * p / t, 100 * x / t, r, m }'
}

read -r _ gp gx grate grss < <(measure glimmora "$saver" /s)
read -r _ pp px prate prss < <(measure interference "$peer" --root)

awk -v gp="$gp" -v gx="$gx" -v gr="$grate" -v gm="$grss" \
    -v pp="$pp" -v px="$px" -v pr="$prate" -v pm="$prss" 'BEGIN {
    g = gp + gx; p = pp + px
    printf "%-13s %8s %8s %8s %10s %8s\n", "", "program", "X server", "total", "updates/s", "RSS MB"
    printf "%-13s %7.2f%% %7.2f%% %7.2f%% %10.2f %8.1f\n", "glimmora /s", gp, gx, g, gr, gm / 1024
    printf "%-13s %7.2f%% %7.2f%% %7.2f%% %10.2f %8.1f\n", "interference", pp, px, p, pr, pm / 1024
    printf "ratio (glimmora / interference, CPU with the X server): %.2f\n", (p > 0 ? g / p : 0)
    printf "goal: ratio <= 0.50 %s; 33 ticks/s %s; RSS < 40 MB %s\n",
        (g <= p / 2 ? "met" : "NOT met"), (gr >= 32.5 ? "met" : "NOT met"), (gm < 40 * 1024 ? "met" : "NOT met")
}'
