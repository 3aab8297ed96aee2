#!/usr/bin/env bash
# End-to-end tests of glimmora on a virtual X screen. One case per run:
#
#   saver_test.sh CASE GLIMMORA SHOTS_DIR
#
#   picture      /s shows a picture: 640 x 480 with at least 100 colours within 3 s
#   grace        a key before the grace keeps it; after the grace a key ends it (status 0, <= 2 s)
#   mouse        after the grace a 3-pixel move along x keeps it, a 1-pixel move along y ends it
#   about        /c and no argument show the about box; closing it gives status 1
#   refusals     /x, /a, "/p 0", "/p x", "/p 12345" give status 255 and open no window
#   preview      /p inside a real X window draws "glimmora 2" in green; ends when the window goes
#   second       a second /s gives status 0 and leaves one saver window
#
# Each run starts its own Xvfb (-displayfd) and ends everything it started.
set -euo pipefail
# shellcheck source=../lib/virtual_screen.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/virtual_screen.sh"
# shellcheck source=../lib/case_steps.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/case_steps.sh"

case_name="$1"
glimmora="$2"
shots="$3"
mkdir -p "$shots"

unset WAYLAND_DISPLAY XAUTHORITY
work="$(mktemp -d /tmp/glimmora-e2e.XXXXXX)"
started=()   # processes to end at the end, Xvfb last
xvfb=""

finish() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [[ -n "$xvfb" ]]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap finish EXIT

start_screen() {
    start_virtual_screen "$work" 640x480x24 || fail "no virtual screen"
    xvfb=$virtual_screen_pid
}

# ends_within SECONDS PID: waits for it to end; its status in $status.
ends_within() {
    local limit="$1" pid="$2" i
    for i in $(seq $((limit * 20))); do
        alive "$pid" || break
        sleep 0.05
    done
    alive "$pid" && return 1
    status=0
    wait "$pid" || status=$?
    return 0
}

# windows TITLE: how many windows with that title the screen has.
windows() {
    xwininfo -root -tree | grep -c "^ *0x[0-9a-f]* \"$1\":" || true
}

# wait_window TITLE SECONDS
wait_window() {
    local i
    for i in $(seq $(($2 * 10))); do
        [[ "$(windows "$1")" -ge 1 ]] && return 0
        sleep 0.1
    done
    fail "no window \"$1\" after $2 s"
}

screenshot() {
    screenshot_to "$shots/$1.png"
    echo "$shots/$1.png"
}

# The grace is 200 window messages; at 33 ticks a second it ends after about
# 6 s. Waiting 8 s leaves room on a loaded machine.
grace_seconds=8

start_screen

case "$case_name" in
picture)
    start saver "$glimmora" /s
    saver=$last_pid
    begin=$(date +%s%N)
    wait_window "Screen Saver" 3
    best=0
    while (( ($(date +%s%N) - begin) / 1000000 < 3000 )); do
        shot="$(screenshot fullscreen)"
        size="$(identify -format %wx%h "$shot")"
        [[ "$size" == 640x480 ]] || fail "the screenshot is $size"
        colours="$(colour_count "$shot")"
        (( colours > best )) && best=$colours
        (( best >= 100 )) && break
        sleep 0.25
    done
    (( best >= 100 )) || fail "only $best colours on the screen within 3 s"
    alive "$saver" || fail "the saver ended on its own"
    echo "picture: $best colours in $shot"
    ;;

grace)
    start saver "$glimmora" /s
    saver=$last_pid
    wait_window "Screen Saver" 3
    xdotool key a
    sleep 1
    alive "$saver" || fail "a key during the grace ended the saver"
    sleep $((grace_seconds - 1))
    alive "$saver" || fail "the saver ended on its own"
    xdotool key a
    ends_within 2 "$saver" || fail "a key after the grace did not end the saver within 2 s"
    [[ "$status" == 0 ]] || fail "status $status after a key, not 0"
    ;;

mouse)
    start saver "$glimmora" /s
    saver=$last_pid
    wait_window "Screen Saver" 3
    sleep "$grace_seconds"
    xdotool mousemove 100 100   # the first move after the grace is only recorded
    sleep 0.5
    xdotool mousemove 103 100
    sleep 1
    alive "$saver" || fail "a 3-pixel move along x ended the saver"
    xdotool mousemove 103 101
    ends_within 2 "$saver" || fail "a 1-pixel move along y did not end the saver within 2 s"
    [[ "$status" == 0 ]] || fail "status $status after a mouse move, not 0"
    ;;

about)
    for argument in /c ""; do
        if [[ -n "$argument" ]]; then start about "$glimmora" "$argument"; else start about "$glimmora"; fi
        about=$last_pid
        wait_window "Glimmora 2" 5
        line="$(xwininfo -root -tree | grep "\"Glimmora 2\":" | head -1)"
        id="$(awk '{print $1}' <<<"$line")"
        read -r width height < <(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
        [[ "$argument" == /c ]] && screenshot about >/dev/null
        [[ "$(windows "Screen Saver")" == 0 ]] || fail "the about box opened a saver window"
        sleep 0.5
        alive "$about" || fail "the about box closed on its own"
        # The OK button sits in the middle of the bottom edge.
        xdotool mousemove --window "$id" $((width / 2)) $((height - 30)) click 1
        ends_within 2 "$about" || fail "closing the about box did not end the program"
        [[ "$status" == 1 ]] || fail "status $status after the about box (argument '$argument'), not 1"
        [[ "$(windows "Glimmora 2")" == 0 ]] || fail "the about box is still on the screen"
    done
    ;;

refusals)
    # Every window made on the screen shows up as a CreateNotify of the root.
    start watch xev -root -event substructure
    sleep 0.5
    # The letters as a host passes them: "/p 0" is two words.
    for words in /x /a "/p 0" "/p x" "/p 12345"; do
        status=0
        # shellcheck disable=SC2086
        timeout 5 "$glimmora" $words >"$work/refusal.out" 2>"$work/refusal.err" </dev/null || status=$?
        [[ "$status" == 255 ]] || fail "'$words' gave status $status, not 255"
    done
    sleep 0.5
    if grep -q CreateNotify "$work/watch.out"; then
        fail "a refused command line opened a window: $(grep -A3 CreateNotify "$work/watch.out" | head -8)"
    fi
    ;;

preview)
    start parent xlogo -geometry 320x240+10+10
    parent_pid=$last_pid
    wait_window xlogo 5
    parent="$(xwininfo -root -tree -int | awk '/"xlogo":/ {print $1; exit}')"
    [[ -n "$parent" ]] || fail "the parent window has no id"
    start saver "$glimmora" /p "$parent"
    saver=$last_pid
    wait_window Preview 3
    sleep 1
    child="$(xwininfo -root -tree | grep '"Preview":' | head -1)"
    [[ "$child" == *" 320x240+0+0 "* ]] || fail "the preview window does not fill its parent: $child"
    xwd -id "$parent" -silent | convert xwd:- "png:$shots/preview.png"
    # Every green pixel (0, 200, 10) of the line lies in the text's cells at
    # (18, 42), 24 pixels high; there are enough of them to be the ten letters.
    convert "$shots/preview.png" txt:- | awk -F'[,: ]+' '
        /#00C80A/ { n++; if ($1 < 18 || $1 > 160 || $2 < 42 || $2 >= 66) out++ }
        /#[0-9A-F]{6}/ && !/#00C80A/ && !/#000000/ { other++ }
        END { printf "%d %d %d\n", n, out, other }' >"$work/green"
    read -r green outside other <"$work/green"
    (( green >= 150 )) || fail "only $green green pixels in the preview"
    (( outside == 0 )) || fail "$outside green pixels outside the text line"
    (( other == 0 )) || fail "$other pixels neither green nor black in the preview"
    alive "$saver" || fail "the preview ended on its own"
    kill "$parent_pid"
    ends_within 2 "$saver" || fail "the preview did not end within 2 s of its parent going"
    [[ "$status" == 0 ]] || fail "status $status when the parent went, not 0"
    echo "preview: $green green pixels in $shots/preview.png"
    ;;

second)
    start first "$glimmora" /s
    first=$last_pid
    wait_window "Screen Saver" 3
    start second "$glimmora" /s
    ends_within 2 "$last_pid" || fail "the second saver did not end within 2 s"
    [[ "$status" == 0 ]] || fail "the second saver gave status $status, not 0"
    sleep 0.3
    [[ "$(windows "Screen Saver")" == 1 ]] || fail "$(windows "Screen Saver") saver windows, not 1"
    alive "$first" || fail "the first saver ended"
    ;;

*)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
