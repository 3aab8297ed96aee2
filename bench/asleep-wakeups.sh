#!/usr/bin/env bash
# How often the saver wakes up while nobody can see it, beside while it is
# seen, on Wayland and on X11, in one run.
#
# A wake-up is a context switch of the saver's process (voluntary: it waited
# and was woken; involuntary: the scheduler put it aside), read from
# /proc/PID/status over the measured window.
#   Wayland: sway 1.7 inside a headless sway (the inner sway's output is a
#            window of the outer one); unseen: the outer sway shows another
#            workspace, so the inner output takes no frames and sends the saver
#            no frame callbacks, as an output switched off does (sway's
#            headless outputs cannot be powered down).
#   X11:     Xvfb; unseen: a plain client's window over the whole screen.
# Goal: at most 1 wake-up a second while unseen (before this, about 66: a tick
# and a frame wait 33 times a second).
#
#   bench/asleep-wakeups.sh [--saver PATH] [--before OLD_GLIMMORA] [SECONDS]
#       (defaults: build/bin/glimmora; no earlier build; 10 s per window)
# sway refuses to run as root: as root, the compositors and the saver run as
# an unprivileged user made for it (GLIMMORA_TEST_USER, default glimmora-e2e).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
saver="$root/build/bin/glimmora"
before=""
window=10  # seconds per measurement
warmup=3   # seconds from the start until the first picture is complete
while (($#)); do
    case "$1" in
    --saver) saver="$2"; shift 2 ;;
    --before) before="$2"; shift 2 ;;
    [0-9]*) window="$1"; shift ;;
    *) echo "usage: asleep-wakeups.sh [--saver PATH] [--before OLD_GLIMMORA] [SECONDS]" >&2; exit 2 ;;
    esac
done
for program in "$saver" ${before:+"$before"}; do
    [[ -x "$program" ]] || { echo "asleep-wakeups: no saver at $program (build first)" >&2; exit 2; }
done
for tool in sway swaymsg Xvfb xlogo cc; do
    command -v "$tool" >/dev/null || { echo "asleep-wakeups: no $tool" >&2; exit 2; }
done

# shellcheck source=bench/lib/measure.sh
source "$root/bench/lib/measure.sh"
use_unprivileged_user

# rate PID: PID's wake-ups a second over the window.
rate() {
    local first last
    first=$(context_switches "$1")
    sleep "$window"
    kill -0 "$1" 2>/dev/null || { echo "asleep-wakeups: the saver ended early" >&2; exit 1; }
    last=$(context_switches "$1")
    awk -v n=$((last - first)) -v t="$window" 'BEGIN { printf "%.2f", n / t }'
}

# socket_in RUN PATTERN: the first socket in RUN matching PATTERN, once there is one.
socket_in() {
    local found=""
    for _ in $(seq 100); do
        found="$(find "$1" -maxdepth 1 -name "$2" -type s | sort | head -1)"
        [[ -n "$found" ]] && { echo "$found"; return 0; }
        sleep 0.1
    done
    echo "asleep-wakeups: no socket $2 in $1" >&2
    exit 1
}

# measure_wayland PROGRAM: "seen unseen" wake-ups a second.
measure_wayland() {
    local program="$1" run="$work/run-$RANDOM"
    mkdir -m 700 "$run"
    ((${#as_user[@]})) && chown "$user" "$run"
    printf 'xwayland disable\noutput HEADLESS-1 mode 1024x768 position 0 0\n' >"$work/outer.config"
    printf 'xwayland disable\n' >"$work/inner.config"
    local environment=(env XDG_RUNTIME_DIR="$run" HOME="$work" WLR_RENDERER=pixman
        WLR_LIBINPUT_NO_DEVICES=1)
    "${as_user[@]}" "${environment[@]}" WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=1 \
        sway --config "$work/outer.config" >"$work/outer.log" 2>&1 &
    pids+=("$!")
    local outer outer_ipc
    outer="$(wait_for "$!" sway)"
    pids+=("$outer")
    outer_ipc="$(socket_in "$run" "sway-ipc.*.$outer.sock")"
    "${as_user[@]}" "${environment[@]}" WAYLAND_DISPLAY=wayland-1 WLR_BACKENDS=wayland \
        WLR_WL_OUTPUTS=1 sway --config "$work/inner.config" >"$work/inner.log" 2>&1 &
    pids+=("$!")
    local inner
    inner="$(wait_for "$!" sway)"
    pids+=("$inner")
    socket_in "$run" wayland-2 >/dev/null
    "${as_user[@]}" "${environment[@]}" WAYLAND_DISPLAY=wayland-2 "$work/$program" /s \
        >/dev/null 2>&1 &
    local saver_pid seen unseen
    saver_pid="$(wait_for $! "$program")"
    pids+=("$saver_pid")
    sleep "$warmup"
    seen="$(rate "$saver_pid")"
    "${as_user[@]}" "${environment[@]}" SWAYSOCK="$outer_ipc" swaymsg workspace 2 >/dev/null
    sleep 1
    unseen="$(rate "$saver_pid")"
    echo "$seen $unseen"
    kill "$saver_pid" "$inner" "$outer" 2>/dev/null || true
}

# measure_x11 PROGRAM: "seen unseen" wake-ups a second.
measure_x11() {
    local program="$1" fifo="$work/displayfd"
    rm -f "$fifo"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    local xvfb=$!
    pids+=("$xvfb")
    local display
    read -r -t 15 display <"$fifo" || { echo "asleep-wakeups: Xvfb did not start" >&2; exit 1; }
    env -u WAYLAND_DISPLAY DISPLAY=":$display" "$work/$program" /s >/dev/null 2>&1 &
    local saver_pid=$! seen unseen
    pids+=("$saver_pid")
    sleep "$warmup"
    seen="$(rate "$saver_pid")"
    env DISPLAY=":$display" xlogo -geometry 640x480+0+0 >/dev/null 2>&1 &
    local cover=$!
    pids+=("$cover")
    sleep 1
    unseen="$(rate "$saver_pid")"
    echo "$seen $unseen"
    kill "$saver_pid" "$cover" "$xvfb" 2>/dev/null || true
    wait "$saver_pid" "$cover" "$xvfb" 2>/dev/null || true
}

# The programs under names of their own, where the compositor's user can run them.
cp "$saver" "$work/glimmora"
programs=(glimmora)
if [[ -n "$before" ]]; then
    cp "$before" "$work/glimmora-old"
    programs+=(glimmora-old)
fi
chmod 755 "$work"/glimmora*

echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf "%-8s %-16s %12s %14s\n" path program "seen /s" "unseen /s"
failed=0
for path in Wayland X11; do
    for program in "${programs[@]}"; do
        if [[ "$path" == Wayland ]]; then
            read -r seen unseen < <(measure_wayland "$program")
        else
            read -r seen unseen < <(measure_x11 "$program")
        fi
        label="this build"
        [[ "$program" == glimmora-old ]] && label="earlier build"
        printf "%-8s %-16s %12s %14s\n" "$path" "$label" "$seen" "$unseen"
        if [[ "$program" == glimmora ]]; then
            awk -v u="$unseen" 'BEGIN { exit !(u <= 1) }' || failed=1
        fi
    done
done
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "goal: this build wakes at most once a second while unseen: $( ((failed)) && echo NOT met || echo met)"
exit "$failed"
