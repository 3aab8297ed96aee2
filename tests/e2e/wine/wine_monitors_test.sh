#!/usr/bin/env bash
# Glimmora.scr /s under Wine on two monitors side by side (Xorg with the dummy
# driver, 1024 x 768 and a second one, the desktop painted white so an
# uncovered monitor shows), and on one:
#   wine_monitors_test.sh <case> <Glimmora.scr> <monitors_helper.exe>
# Cases:
#   picture      the primary shows the plasma at 640 x 480, the other monitor
#                the same picture, nowhere white; with the pointer resting on
#                the other monitor from the start, moving it there after the
#                grace ends the saver with 0; afterwards both monitors are back
#                at their modes. Prints what drawing the other monitor costs.
#   letterbox    the other monitor 1280 x 720: the same picture letterboxed
#                (960 x 720 between black bars), nowhere white.
#   one_monitor  on a single monitor no cover window is made.
#   cover_input  the saver runs on without input past its grace; then mouse
#                moves that reach the cover window of the other monitor end it
#                with 0. (Under Wine the pointer cannot reach that monitor while
#                the saver holds the display, so the moves are posted there.)
set -euo pipefail
case_name="$1"
scr="$(realpath "$2")"
helper="$(realpath "$3")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../lib/session.sh
source "$here/../lib/session.sh"
# shellcheck source=../lib/wine.sh
source "$e2e_lib/wine.sh"
use_wine_prefix "$GLIMMORA_WINEPREFIX"

[[ -f "$scr" ]] || fail "missing $scr (tools/test-stages/20-windows.sh builds it)"
[[ -f "$helper" ]] || fail "missing the helper program $helper"

log="$session_dir/saver.log"

# Two monitors (1024 x 768 and the given size), white, and Wine listing both.
start_two_monitors() {
    wine_screen 1024x768 "${1:-1024x768}"
    xsetroot -solid white
    local listed=""
    for _ in $(seq 10); do
        listed="$(wine "$helper" count 2>/dev/null | tr -d '\r')"
        grep -q "^monitors 2$" <<<"$listed" && return 0
        sleep 1
    done
    fail "Wine does not list two monitors: $listed"
}

# Starts the saver full screen with its cover report on; waits for its window
# and for the cover of the other monitor.
start_saver() {
    GLIMMORA_COVER_REPORT=1 wine "$scr" /s 2>"$log" &
    saver=$!
    wait_window "Screen Saver" 60 >/dev/null
    for _ in $(seq 300); do
        grep -q "monitor covers: 1 " "$log" && return 0
        alive "$saver" || break
        sleep 0.1
    done
    fail "no cover on the other monitor; the saver said: $(grep -v "fixme\|wine32\|multiarch\|dpkg\|apt-get" "$log" | tail -n 5)"
}

# crop FILE GEOMETRY OUT [RESIZE]: a part of a screenshot.
crop() { convert "$1" -crop "$2" +repage ${4:+-resize "$4!"} "$3"; }

# white_share FILE: the share of pure white pixels, 0..1.
white_share() { convert "$1" -fill black +opaque white -format "%[fx:mean]" info:; }

# difference A B: root mean square difference of two pictures of one size, 0..1.
difference() {
    compare -metric RMSE "$1" "$2" null: 2>&1 | sed -E 's/.*\((.*)\).*/\1/' || true
}

# black_share FILE: the share of pure black pixels, 0..1.
black_share() { convert "$1" -fill white +opaque black -negate -format "%[fx:mean]" info:; }

# letterbox WxH+X+Y: the 4:3 picture's place inside that monitor, in screen
# coordinates, and the bars beside or above and below it (none when the
# monitor is 4:3 itself).
letterbox() {
    local w h x y pw ph px py
    IFS='x+' read -r w h x y <<<"$1"
    if ((w * 3 > h * 4)); then
        pw=$((h * 4 / 3)) ph=$h
    else
        pw=$w ph=$((w * 3 / 4))
    fi
    px=$(((w - pw) / 2)) py=$(((h - ph) / 2))
    picture="${pw}x${ph}+$((x + px))+$((y + py))"
    bars=()
    ((px > 0)) && bars+=("${px}x${h}+${x}+${y}" "$((w - pw - px))x${h}+$((x + px + pw))+${y}")
    ((py > 0)) && bars+=("${w}x${py}+${x}+${y}" "${w}x$((h - ph - py))+${x}+$((y + py + ph))")
    return 0
}

# Waits until the picture is up on both monitors: the plasma on the primary
# at 640 x 480, the same picture on the other (letterboxed in black where its
# aspect differs), no white on either.
check_picture() {
    local monitors primary other shot ok=0 reason="" bar
    local picture bars
    for attempt in $(seq 30); do
        mapfile -t monitors < <(monitor_list)
        primary="${monitors[0]:-}"
        other="${monitors[1]:-}"
        shot="$(screenshot "monitors_${case_name}_$attempt")"
        reason=""
        if [[ "$primary" != 640x480+0+0 ]]; then
            reason="the primary monitor is $primary, not 640x480+0+0"
        else
            crop "$shot" "$primary" "$session_dir/primary.png"
            letterbox "$other"
            crop "$shot" "$other" "$session_dir/other.png"
            crop "$shot" "$primary" "$session_dir/primary_small.png" 160x120
            crop "$shot" "$picture" "$session_dir/other_small.png" 160x120
            for bar in "${bars[@]}"; do
                crop "$shot" "$bar" "$session_dir/bar.png"
                awk -v b="$(black_share "$session_dir/bar.png")" 'BEGIN { exit !(b > 0.99) }' ||
                    reason="the bar $bar beside the picture is not black"
            done
            local colours white_p white_o apart plasma=0
            shows_plasma "$session_dir/primary.png" && plasma=1
            white_p="$(white_share "$session_dir/primary.png")"
            white_o="$(white_share "$session_dir/other.png")"
            apart="$(difference "$session_dir/primary_small.png" "$session_dir/other_small.png")"
            if [[ -n "$reason" ]]; then
                :
            elif ((!plasma)); then
                reason="$colours colours on the primary"
            elif awk -v w="$white_p" 'BEGIN { exit !(w > 0.01) }'; then
                reason="white on the primary (share $white_p)"
            elif awk -v w="$white_o" 'BEGIN { exit !(w > 0.01) }'; then
                reason="white on the other monitor $other (share $white_o)"
            elif ! awk -v d="$apart" 'BEGIN { exit !(d != "" && d < 0.1) }'; then
                reason="the other monitor shows another picture (difference $apart)"
            else
                echo "primary $primary: $colours colours; other $other: the same picture" \
                    "at $picture (difference $apart), ${#bars[@]} black bar(s)," \
                    "white shares $white_p and $white_o ($shot)"
                ok=1
                break
            fi
        fi
        sleep 1
    done
    ((ok)) || fail "$reason ($shot)"
}

case_picture() {
    start_two_monitors
    local before after
    before="$(monitor_list)"
    # The pointer rests on the other monitor from the start.
    xdotool mousemove 1536 384
    start_saver
    local shown=$SECONDS
    check_picture

    # After the grace (200 messages, about 6 s of ticks) moving the pointer
    # on the other monitor ends the saver.
    while ((SECONDS - shown < 7)); do sleep 0.2; done
    local moves=0
    nudge_pointer() {
        moves=$((moves + 1))
        xdotool mousemove $((1536 + moves % 2 * 40)) $((384 + moves % 2 * 30))
    }
    end_after_grace "$saver" nudge_pointer || true
    [[ "$exit_status" == 0 ]] || fail "moving the pointer left the status $exit_status"
    echo "moving the pointer on the other monitor ended the saver with 0" \
        "$((SECONDS - shown)) s after its window appeared (moves: $moves)"
    grep "us a tick" "$log" | sed 's/^/cost of the cover: /' || true

    # Wine puts the monitors back as the saver's process goes, through the X
    # server; on a busy machine that has taken over 10 s.
    local deadline=$((SECONDS + 30))
    while after="$(monitor_list)"; [[ "$after" != "$before" ]] && ((SECONDS < deadline)); do
        sleep 0.2
    done
    [[ "$after" == "$before" ]] ||
        fail "monitors before: $(tr '\n' ' ' <<<"$before"); after: $(tr '\n' ' ' <<<"$after")"
    echo "both monitors are back: $(tr '\n' ' ' <<<"$after")"
}

# A wider second monitor: the picture keeps its aspect, with black bars.
case_letterbox() {
    start_two_monitors 1280x720
    start_saver
    check_picture
    grep "us a tick" "$log" | head -n 1 | sed 's/^/cost of the cover: /' || true
}

case_cover_input() {
    start_two_monitors
    start_saver
    local shown=$SECONDS posts=0
    # Without input the saver runs on past its grace (200 messages, about 6 s).
    while ((SECONDS - shown < 8)); do sleep 0.2; done
    alive "$saver" || fail "the saver ended without input"
    exit_status=running
    while [[ "$exit_status" == running ]] && ((posts < 60)); do
        # The saver may end at any moment, taking its cover along.
        if wine "$helper" move >"$session_dir/helper.log" 2>&1; then
            posts=$((posts + 1))
            wait_end "$saver" 1 || true
        else
            wait_end "$saver" 5 || true
            [[ "$exit_status" == running ]] &&
                fail "the cover window is gone: $(tr -d '\r' <"$session_dir/helper.log")"
        fi
    done
    [[ "$exit_status" == 0 ]] ||
        fail "moves in the cover left the status $exit_status after $posts posts;" \
            "the saver said: $(grep -v "fixme\|wine32\|multiarch\|dpkg\|apt-get" "$log" | tail -n 5)"
    echo "moves in the cover window ended the saver with 0, $((SECONDS - shown)) s after" \
        "its window appeared (posts: $posts)"
}

# One monitor (the virtual screen of the other Wine tests): no cover window
# and no cover report at all.
case_one_monitor() {
    wine_screen
    GLIMMORA_COVER_REPORT=1 wine "$scr" /s 2>"$log" &
    saver=$!
    wait_window "Screen Saver" 60 >/dev/null
    sleep 3
    alive "$saver" || fail "the saver ended"
    if wine "$helper" move >/dev/null 2>&1; then fail "a cover window on one monitor"; fi
    if grep -q "monitor covers" "$log"; then fail "covers on one monitor: $(grep "monitor covers" "$log")"; fi
    echo "one monitor: no cover window"
}

"case_$case_name"
