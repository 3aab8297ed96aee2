#!/usr/bin/env bash
# End-to-end tests of glimmora on a real X server with two monitors side by
# side (Xorg with the dummy driver, 2 x 1280 x 720). One case per run:
#
#   monitors_test.sh CASE GLIMMORA SHOT_INSPECT SHOTS_DIR
#
#   two        /s: each monitor shows the page letterboxed and centred in it
#              (960 x 720, bars left and right), the two halves are the same
#              picture, and the page is scaled by nearest neighbour
#   two_cpu    the same with the server's scaling refused (GLIMMORA_NO_XRENDER=1):
#              the same places and the same sampling of the page
#   relayout   a monitor switched off while /s runs: the window follows the
#              smaller screen with one picture; switched on again: two again;
#              the saver keeps running
#   previews   /p into a window filling a monitor shows the plasma; into a
#              smaller window the text line only
#   wm_two     with a window manager running (which fits a full-screen window
#              to one monitor unless asked otherwise) and the right monitor
#              primary: /s still covers both monitors with a picture centred
#              in each and none of the desktop showing, and a key after the
#              grace ends it (status 0)
#   wm_relayout  the same window manager, /s started on one monitor, a
#              second one switched on, off and on again: the window follows,
#              covering every monitor there is each time
#
# Needs root (Xorg), and xfwm4 for the wm_ cases; exits 77 (skipped) where
# they cannot run.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
# shellcheck source=../lib/session.sh
source "$here/../lib/session.sh"
# shellcheck source=../lib/monitors_screen.sh
source "$e2e_lib/monitors_screen.sh"
# shellcheck source=../lib/window_manager.sh
source "$e2e_lib/window_manager.sh"

case_name="$1"
glimmora="$2"
inspect="$3"
shots="$4"

need_monitors_screen
if [[ "$case_name" == wm_* ]] && ! window_manager_usable; then
    skip "no xfwm4 or dbus-daemon"
fi

# window_geometry TITLE: "WxH+X+Y" of the first window with that title.
window_geometry() {
    xwininfo -root -tree | awk -v t="\"$1\":" 'index($0, t) {for (i = 3; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) {print $i; exit}}'
}

# placed ID: where a window is on the screen, "WxH+X+Y" (a window manager's
# frame around it counted in).
placed() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print w "x" h "+" x "+" y}'
}

# spans ID GEOMETRY: the window takes that place on the screen within 10 s.
# A window manager fits a full-screen window to its monitor first; the span
# over every monitor follows a moment later.
spans() {
    local _
    for _ in $(seq 100); do
        [[ "$(placed "$1")" == "$2" ]] && return 0
        sleep 0.1
    done
    fail "under the window manager the saver window is $(placed "$1"), not $2"
}

# shot NAME: the screen into $session_dir/NAME.ppm, for the inspector.
shot() {
    xwd -root -silent | convert xwd:- "ppm:$session_dir/$1.ppm"
}

# keep NAME: the last shot kept as NAME.png in the shots folder, which the
# cases running beside this one share.
keep() {
    convert "$session_dir/now.ppm" "png:$shots/$1.png"
}

# Where the page must land in a 1280 x 720 monitor whose left edge is at X.
expected_box() { echo "$(($1 + 160)) 0 960 720"; }

# pictures_on LAYOUT SECONDS: waits until each 1280 x 720 monitor of the
# layout (left edges listed in LAYOUT) shows a picture in its right place,
# with the monitors showing the same picture; leaves the shot in
# $session_dir/now.ppm.
# The fade between two pictures takes a few seconds, hence the long limits.
pictures_on() {
    local lefts="$1" limit="$2" begin left box width differing why=""
    begin=$(date +%s%N)
    while (( ($(date +%s%N) - begin) / 1000000 < limit * 1000 )); do
        shot now
        why=""
        for left in $lefts; do
            box="$("$inspect" box "$session_dir/now.ppm" "$left" 0 1280 720)"
            [[ "$box" == "$(expected_box "$left")" ]] || why+=" monitor at $left: picture at '$box', not '$(expected_box "$left")';"
        done
        width="$(identify -format %w "$session_dir/now.ppm")"
        (( width == 1280 * $(wc -w <<<"$lefts") )) || why+=" the screen is $width wide;"
        if [[ -z "$why" && "$lefts" == *1280* ]]; then
            differing="$("$inspect" differ "$session_dir/now.ppm" 0 0 1280 0 1280 720)"
            [[ "$differing" == 0 ]] || why+=" the halves differ in $differing pixels;"
        fi
        # (A dark moment of the palette, or the fade between two pictures,
        # shows too little to judge: the next look will do.)
        (( $(colour_count "$session_dir/now.ppm") >= 40 )) || why+=" too few colours;"
        [[ -z "$why" ]] && return 0
        sleep 0.2
    done
    fail "after $limit s:$why"
}

# sampled_by_nearest X: the picture at X is the 640 x 480 page scaled by
# nearest neighbour, centre rule. Neighbouring page columns or rows of
# different indices look the same while the palette's black stretch between
# two colour bands lies over both (for a second or more, hundreds of columns
# at worst), so while too many repeat, later shots are looked at too, for up
# to 8 s; a missing repeat fails at once.
sampled_by_nearest() {
    local missing extra begin
    begin=$(date +%s%N)
    for (( ; ; )); do
        read -r _ missing _ extra < <("$inspect" sampling "$session_dir/now.ppm" "$1" 0 960 720 640 480)
        (( missing == 0 )) || fail "$missing columns or rows that should repeat the one before do not (at $1)"
        (( extra <= 16 )) && return 0
        (( ($(date +%s%N) - begin) / 1000000 < 8000 )) ||
            fail "$extra columns or rows repeat the one before unexpectedly (at $1, for 8 s)"
        sleep 0.2
        shot now
    done
}

# follows GEOMETRY: the saver window takes that geometry within a second of
# the change (a few ticks, with room for a loaded machine).
follows() {
    local _
    for _ in $(seq 20); do
        [[ "$(window_geometry "Screen Saver")" == "$1" ]] && return 0
        sleep 0.05
    done
    fail "the saver window is $(window_geometry "Screen Saver") a second after the change, not $1"
}

start_monitors 1280x720 1280x720
[[ "$(monitor_list | tr '\n' ' ')" == "1280x720+0+0 1280x720+1280+0 " ]] ||
    fail "monitors: $(monitor_list | tr '\n' ' ')"

case "$case_name" in
two | two_cpu)
    if [[ "$case_name" == two_cpu ]]; then export GLIMMORA_NO_XRENDER=1; fi
    start saver "$glimmora" /s
    saver=$last_pid
    wait_window "Screen Saver" 20 >/dev/null
    [[ "$(window_geometry "Screen Saver")" == 2560x720+0+0 ]] ||
        fail "the saver window is $(window_geometry "Screen Saver"), not the whole screen"
    pictures_on "0 1280" 15
    sampled_by_nearest 160
    sampled_by_nearest 1440
    keep "$case_name"
    alive "$saver" || fail "the saver ended on its own"
    echo "$case_name: $shots/$case_name.png"
    ;;

relayout)
    start saver "$glimmora" /s
    saver=$last_pid
    wait_window "Screen Saver" 20 >/dev/null
    pictures_on "0 1280" 15
    xrandr --output DUMMY1 --off
    follows 1280x720+0+0
    pictures_on "0" 15
    keep relayout-one
    xrandr --output DUMMY1 --mode 1280x720 --right-of DUMMY0
    follows 2560x720+0+0
    pictures_on "0 1280" 15
    keep relayout-two
    alive "$saver" || fail "the saver ended when the monitors changed"
    ;;

previews)
    for size in 1280x720+1280+0 320x240+1300+10; do
        start parent xlogo -geometry "$size"
        parent_pid=$last_pid
        parent="$(wait_window xlogo 5)"
        parent=$((parent))   # the saver takes the id in decimal
        begin=$(date +%s)
        start saver "$glimmora" /p "$parent"
        saver=$last_pid
        wait_window Preview 5 >/dev/null
        name="preview-${size%%+*}"
        # Shots until it shows what it draws: a loaded machine may take a while.
        if [[ "$size" == 1280x720* ]]; then
            wait_plasma "$name" 10 "$parent" ||
                fail "a preview filling its monitor shows $colours colours, not the plasma"
        else
            deadline=$((SECONDS + 10))
            while true; do
                shot="$(screenshot "$name" "$parent")"
                green="$(convert "$shot" txt:- | grep -c "#00C80A" || true)"
                (( green >= 150 )) && break
                ((SECONDS < deadline)) || fail "the small preview has $green green pixels, not the text line"
                sleep 0.2
            done
            colours="$(colour_count "$shot")"
            (( colours == 2 )) || fail "a small preview shows $colours colours, not the text line"
        fi
        # It goes on: seen running a few seconds after its start.
        sleep_past "$begin" 3
        alive "$saver" || fail "the preview ($size) ended on its own"
        kill "$parent_pid"
        wait_end "$saver" 2 || fail "the preview ($size) did not end with its parent"
        echo "$name: $colours colours in $shots/$name.png"
    done
    ;;

wm_two | wm_relayout)
    # The desktop in a colour the saver does not show, to see if any of it shows.
    desktop="#0A7F3E"
    xsetroot -solid "$desktop"
    if [[ "$case_name" == wm_two ]]; then
        # The right one primary: first in the window manager's numbering, so
        # a monitor's number does not follow its place.
        xrandr --output DUMMY1 --primary
    else
        # Starting on one monitor: the second one comes while the saver runs.
        set_monitors 1280x720 || fail "one monitor"
    fi
    start_window_manager || skip "no usable window manager"
    start saver "$glimmora" /s
    saver=$last_pid
    window="$(wait_window "Screen Saver" 20)"
    if [[ "$case_name" == wm_two ]]; then
        spans "$window" 2560x720+0+0
        pictures_on "0 1280" 30
    else
        spans "$window" 1280x720+0+0
        pictures_on "0" 30
        xrandr --output DUMMY1 --mode 1280x720 --right-of DUMMY0
        spans "$window" 2560x720+0+0
        pictures_on "0 1280" 30
        xrandr --output DUMMY1 --off
        spans "$window" 1280x720+0+0
        pictures_on "0" 30
        xrandr --output DUMMY1 --mode 1280x720 --right-of DUMMY0
        spans "$window" 2560x720+0+0
        pictures_on "0 1280" 30
    fi
    shown="$(convert "$session_dir/now.ppm" -fill black +opaque "$desktop" -fill white -opaque "$desktop" \
        -format "%[fx:round(mean * w * h)]" info:)"
    (( shown == 0 )) || fail "$shown pixels of the desktop show beside the saver"
    keep "$case_name"
    echo "$case_name: $shots/$case_name.png"
    alive "$saver" || fail "the saver ended on its own"
    if [[ "$case_name" == wm_two ]]; then
        # Input still reaches the saver and ends it once the grace (about 6 s,
        # counted from the start) is over; a key during the grace is ignored, so
        # keep pressing until it ends.
        sleep 3
        for _ in $(seq 15); do
            xdotool key a
            wait_end "$saver" 1 && break
            sleep 1
        done
        [[ "$exit_status" != running ]] || fail "keys did not end the saver under the window manager"
        [[ "$exit_status" == 0 ]] || fail "status $exit_status after a key, not 0"
    fi
    ;;

*)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
