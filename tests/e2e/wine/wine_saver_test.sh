#!/usr/bin/env bash
# Glimmora.scr under Wine on its own 640 x 480 virtual screen:
#   wine_saver_test.sh <case> <Glimmora.scr> [preview_parent.exe]
# Cases: fullscreen, second_instance, about, refusals, preview.
set -euo pipefail
case_name="$1"
scr="$(realpath "$2")"
parent_exe="${3:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../lib/session.sh
source "$here/../lib/session.sh"
# shellcheck source=../lib/wine.sh
source "$e2e_lib/wine.sh"
use_wine_prefix "$GLIMMORA_WINEPREFIX"

[[ -f "$scr" ]] || fail "missing $scr (tools/test-stages/20-windows.sh builds it)"

# Full screen: the plasma appears; a key during the grace is ignored; a key
# after the grace ends the saver with 0.
case_fullscreen() {
    wine_screen
    wine "$scr" /s &
    local saver=$!
    local window
    window="$(wait_window "Screen Saver" 30)"
    local shown=$SECONDS

    press_key "$window" space
    sleep 1.5
    alive "$saver" || fail "a key during the grace ended the saver"

    local shot colours
    wait_plasma fullscreen 10 || fail "only $colours colours on the screen ($shot)"
    echo "plasma on the screen: $colours colours ($shot)"

    key_after_grace "$window" "$saver" "$shown"
    [[ "$exit_status" == 0 ]] || fail "after the grace a key left the status $exit_status"
    echo "a key $((SECONDS - shown)) s after the window appeared ended it with 0 (key presses: $presses)"
}

# A second full-screen start gives way to the running saver and exits 0.
case_second_instance() {
    wine_screen
    wine "$scr" /s &
    local first=$!
    wait_window "Screen Saver" 30 >/dev/null
    wine "$scr" /s &
    local second=$!
    wait_end "$second" 20 || true
    [[ "$exit_status" == 0 ]] || fail "the second start ended with $exit_status"
    alive "$first" || fail "the first saver ended"
    local windows
    windows="$(window_count "Screen Saver")"
    ((windows == 1)) || fail "$windows full-screen windows"
    echo "the second start exited 0; one saver window remains"
}

# The configuration letter shows the about box; closing it gives status 1.
case_about() {
    wine_screen
    wine "$scr" /c &
    local saver=$!
    local box
    box="$(wait_window "Glimmora 2" 30)"
    sleep 0.5
    echo "about box: $(screenshot about)"
    press_key "$box" Return
    wait_end "$saver" 10 || true
    [[ "$exit_status" == 1 ]] || fail "closing the about box left the status $exit_status"
    (($(window_count "Glimmora 2") == 0)) || fail "the about box is still open"
    echo "the about box closed with status 1"
}

# Refused letters and bad preview handles: status 255 (-1), no window at all.
case_refusals() {
    wine_screen
    local tail
    for tail in "/x" "/a" "/p 0" "/p x" "/p"; do
        # shellcheck disable=SC2086  # the tail is split into arguments on purpose
        wine "$scr" $tail &
        local saver=$! seen=0
        for _ in $(seq 300); do
            if (($(window_count "Screen Saver") + $(window_count "Glimmora 2") > 0)); then seen=1; fi
            alive "$saver" || break
            sleep 0.05
        done
        wait_end "$saver" 1 || true
        [[ "$exit_status" == 255 ]] || fail "'$tail' ended with $exit_status, expected 255"
        ((seen == 0)) || fail "'$tail' opened a window"
        echo "'$tail': 255, no window"
    done
}

# The preview inside a window of another program: the child fills the window's
# client area, and the saver ends with 0 when that window is destroyed.
case_preview() {
    [[ -f "$parent_exe" ]] || fail "missing the preview parent program"
    wine_screen
    local scr_windows="Z:${scr//\//\\}"
    (
        while [[ ! -e "$session_dir/close" ]]; do sleep 0.1; done
        echo close
    ) | wine "$parent_exe" "$scr_windows" >"$session_dir/parent.log" 2>&1 &
    local parent=$!
    for _ in $(seq 300); do
        grep -q "preview child\|no preview child" "$session_dir/parent.log" && break
        alive "$parent" || break
        sleep 0.1
    done
    sleep 1
    echo "preview: $(screenshot preview)"
    alive "$parent" || fail "the parent program ended early: $(cat "$session_dir/parent.log")"
    touch "$session_dir/close"
    wait_end "$parent" 30 || true
    cat "$session_dir/parent.log"
    [[ "$exit_status" == 0 ]] || fail "preview parent program ended with $exit_status"
}

"case_$case_name"
