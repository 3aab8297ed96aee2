#!/usr/bin/env bash
# A display fault that lasts, on a real X server: the saver (failing_saver,
# glimmora with the engine's wait for the vertical blank failing on every
# tick from the 60th) shows the first failed tick's report and its box, then
# ends after the second failed tick's report with status 255. Every box opens
# above the full-screen saver, where the user sees it and can click it.
#
#   failing_tick_test.sh CASE FAILING_SAVER SHOTS_DIR
#
#   bare   Xvfb alone: no window manager stacks anything
#   wm     under xfwm4, which keeps the full-screen saver above other windows
set -euo pipefail
# shellcheck source=../lib/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/session.sh"
# shellcheck source=../lib/window_manager.sh
source "$e2e_lib/window_manager.sh"

case_name="$1"
failing_saver="$2"
shots="$3"

start_screen 800x600
if [[ "$case_name" == wm ]]; then
    window_manager_usable || skip "no xfwm4 or dbus-daemon"
    start_window_manager || fail "the window manager did not start"
fi

# top_level ID: the child of the root that holds window ID (its frame under a
# window manager, itself without one).
top_level() {
    local id="$1" parent root
    root="$(xwininfo -root | awk '/Window id:/ {print $4}')"
    for _ in $(seq 10); do
        parent="$(xwininfo -children -id "$id" | awk '/Parent window id:/ {print $4}')"
        [[ "$((parent))" == "$((root))" ]] && break
        id="$parent"
    done
    echo "$id"
}

# stacked_above UPPER LOWER: the root's children put the one holding UPPER
# above the one holding LOWER.
stacked_above() {
    local upper lower child
    upper="$(top_level "$1")"
    lower="$(top_level "$2")"
    # xwininfo lists the children from the top of the stack down.
    for child in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
        (( child == upper )) && return 0
        (( child == lower )) && return 1
    done
    return 1
}

# box_above_saver TITLE SAVER_WINDOW: a box of that title opens above the
# saver: transient for it and stacked above it, its face seen in a picture of the screen, and its
# OK button answering a real click (which the window on top takes). The box
# is closed that way.
box_above_saver() {
    local title="$1" saver_window="$2" box x y width height pixel
    box="$(wait_window "$title" 10)"
    # Transient for the saver (owned by it), as a window manager that keeps
    # a full-screen window above all others needs, to put the box above it.
    local transient
    transient="$(xprop -id "$box" WM_TRANSIENT_FOR | awk '/window id/ {print $NF}')"
    if [[ -z "$transient" ]] || ((transient != saver_window)); then
        fail "the \"$title\" box is not transient for the saver window ($(xprop -id "$box" WM_TRANSIENT_FOR))"
    fi
    # Mapped, raised and drawn: a window manager and the box's own drawing
    # take a moment, and a loaded machine longer; looked at again until then.
    local deadline=$((SECONDS + 10)) stacked
    while true; do
        stacked=0
        stacked_above "$box" "$saver_window" && stacked=1
        read -r x y width height < <(xwininfo -id "$box" |
            awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
                 /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
        # Named for the case: the cases run side by side, sharing the folder.
        pixel="$(convert "$(screenshot "failing-tick-$case_name-$title")" -format "%[pixel:p{$((x + 4)),$((y + 4))}]" info:)"
        ((stacked)) && [[ "$pixel" == "srgb(236,236,236)" || "$pixel" == "gray(236)" ]] && break
        ((SECONDS < deadline)) || break
        sleep 0.2
    done
    ((stacked)) ||
        fail "the \"$title\" box lies under the saver window: $(xwininfo -root -children | grep 0x)"
    [[ "$pixel" == "srgb(236,236,236)" || "$pixel" == "gray(236)" ]] ||
        fail "the \"$title\" box is not seen on the screen (a pixel of its face is $pixel)"
    xdotool mousemove --window "$box" $((width / 2)) $((height - 30)) click 1
    for _ in $(seq 40); do
        [[ "$(window_count "$title")" == 0 ]] && break
        sleep 0.05
    done
    [[ "$(window_count "$title")" == 0 ]] || fail "a click on OK did not close the \"$title\" box"
    echo "the \"$title\" box was above the saver and took the click"
}

cd "$session_dir"
start saver "$failing_saver" /s
saver=$last_pid
saver_window="$(wait_window "Screen Saver" 5)"

# The first failed tick: the engine's report, then the shell's box; the
# timer goes on.
box_above_saver "DirectDraw error" "$saver_window"
box_above_saver "ERROR" "$saver_window"
# The next tick fails again: its report, then the end.
box_above_saver "DirectDraw error" "$saver_window"
wait_end "$saver" 5 || fail "the saver still runs after the second failed tick"
[[ "$exit_status" == 255 ]] || fail "the saver ended with status $exit_status, not 255"
grep -q "failed on two ticks in a row" "$session_dir/saver.err" ||
    fail "no line about the lasting failure: $(cat "$session_dir/saver.err")"
[[ "$(window_count "Screen Saver")" == 0 ]] || fail "the saver window is still there"
echo "PASS ($case_name)"
