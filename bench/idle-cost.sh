#!/usr/bin/env bash
# What glimmora-idle costs while the user works: on a virtual X screen with a
# session bus of its own (so it serves org.freedesktop.ScreenSaver, as on a
# plain window manager), it watches with its default 5 minutes while
# `xdotool` moves the pointer five times a second for the whole period.
# Prints its wake-ups per second (its context switches, from
# /proc/PID/status), its CPU over the period (% of one core) and its resident
# memory.
# Goals: 0 wake-ups a second (event-driven: nothing but the timer of the
# watched time), CPU <= 0.05 % over 10 minutes, resident memory < 8 MB.
#
#   bench/idle-cost.sh [--idle PATH] [SECONDS]
#       (defaults: build/bin/glimmora-idle; 60 seconds; 600 for the 10 minutes)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
idle="$root/build/bin/glimmora-idle"
seconds=60
while (($#)); do
    case "$1" in
    --idle) idle="$2"; shift 2 ;;
    [0-9]*) seconds="$1"; shift ;;
    *) echo "usage: idle-cost.sh [--idle PATH] [SECONDS]" >&2; exit 2 ;;
    esac
done
[[ -x "$idle" ]] || { echo "idle-cost: no glimmora-idle at $idle (build first)" >&2; exit 2; }
for tool in Xvfb xdotool dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "idle-cost: $tool is missing" >&2; exit 2; }
done

# shellcheck source=bench/lib/measure.sh
source "$root/bench/lib/measure.sh"

status_kb() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
pids+=("$!")
read -r -t 15 display <"$work/displayfd" || { echo "idle-cost: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/bus"
dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 50); do [[ -S "$work/runtime/bus" ]] && break; sleep 0.1; done

"$idle" --verbose 2>"$work/idle.err" &
idle_pid=$!
pids+=("$idle_pid")
sleep 2
kill -0 "$idle_pid" 2>/dev/null || { echo "idle-cost: glimmora-idle ended: $(cat "$work/idle.err")" >&2; exit 1; }
grep -q "org.freedesktop.ScreenSaver (ours)" "$work/idle.err" ||
    echo "idle-cost: note: it does not serve org.freedesktop.ScreenSaver here" >&2

# The user at work: the pointer moves five times a second.
(
    x=0
    while true; do
        x=$(((x + 7) % 600))
        xdotool mousemove "$x" 240
        sleep 0.2
    done
) &
mover=$!
pids+=("$mover")

s0=$(context_switches "$idle_pid"); c0=$(cpu_ns "$idle_pid"); t0=$(date +%s%N)
sleep "$seconds"
s1=$(context_switches "$idle_pid"); c1=$(cpu_ns "$idle_pid"); t1=$(date +%s%N)
kill "$mover"
kill -0 "$idle_pid" 2>/dev/null || { echo "idle-cost: glimmora-idle ended" >&2; exit 1; }
rss=$(status_kb "$idle_pid" VmRSS)
hwm=$(status_kb "$idle_pid" VmHWM)
grep -q "started the saver" "$work/idle.err" && echo "idle-cost: note: the saver started, the user was not seen" >&2

awk -v s="$((s1 - s0))" -v c="$((c1 - c0))" -v t="$((t1 - t0))" -v rss="$rss" -v hwm="$hwm" '
    BEGIN {
        wakes = s / (t / 1e9); cpu = 100 * c / t
        printf "glimmora-idle, user active for %.0f s (pointer moved 5 times a second)\n", t / 1e9
        printf "  wake-ups:        %d in all, %.3f a second   (goal: 0 a second)\n", s, wakes
        printf "  CPU:             %.4f %% of one core      (goal: <= 0.05 %%)\n", cpu
        printf "  resident memory: %.1f MB (peak %.1f MB)  (goal: < 8 MB)\n", rss / 1024, hwm / 1024
        ok = (wakes < 0.05 && cpu <= 0.05 && hwm < 8192)
        print ok ? "  all goals met" : "  GOAL MISSED"
    }'
