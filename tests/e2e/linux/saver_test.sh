#!/usr/bin/env bash
# End-to-end tests of glimmora on a virtual X screen. One case per run:
#
#   saver_test.sh CASE GLIMMORA SHOTS_DIR
#
#   picture      /s shows a picture: 640 x 480 with at least 100 colours
#   grace        a key before the grace keeps it; after the grace a key ends it (status 0, <= 2 s)
#   mouse        after the grace a 3-pixel move along x keeps it, a 1-pixel move along y ends it
#   about        /c and no argument show the about box; closing it gives status 1
#   refusals     /x, /a, "/p 0", "/p x", "/p 12345", and the root window's id past
#                32 bits or run into letters give status 255, open no window and
#                say what was refused in one line on standard error
#   preview      /p inside a real X window draws "glimmora 2" in green; ends when the window goes
#   second       a second /s gives status 0 and leaves one saver window
#   asleep       under a window raised over all of it the saver sleeps (at most
#                10 context switches in 10 s); uncovered, the picture moves
#                within a second; a key ends it while covered
#   unseen_grace covered early in its grace and for longer than the grace
#                lasts, then uncovered: one pointer move ends it (<= 2 s)
#   composited   under a compositing manager (picom), which leaves X to report
#                no window obscured: under a window over all of it, and under
#                i3lock, the saver sleeps (at most 10 context switches in
#                10 s); uncovered, the picture moves within a second; a key
#                ends it (skipped without picom)
#
# Each run starts its own Xvfb (-displayfd) and ends everything it started.
set -euo pipefail
# shellcheck source=../lib/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/session.sh"
# shellcheck source=../lib/process_tree.sh
source "$e2e_lib/process_tree.sh"

case_name="$1"
glimmora="$2"
shots="$3"

# The grace is 200 window messages; at 33 ticks a second it ends after about
# 6 s. Waiting 8 s leaves room on a loaded machine.
grace_seconds=8
# A window of a program just started: a loaded machine may take seconds.
window_seconds=10

start_screen 640x480

# picture_moves NAME WINDOW: two shots of WINDOW 0.7 s apart differ: the
# animation runs. Sets moved (the difference); fails the case when it does not.
picture_moves() {
    local first later said
    first="$(screenshot "$1" "$2")"
    sleep 0.7
    later="$(screenshot "$1-later" "$2")"
    said="$(compare -metric RMSE "$first" "$later" null: 2>&1 || true)"
    moved="$(sed -n 's/.*(\([0-9.e-]*\)).*/\1/p' <<<"$said")"
    awk -v m="$moved" 'BEGIN { exit !(m > 0.01) }' ||
        fail "the picture did not move within a second of being uncovered ($moved: $first, $later)"
}

# asleep_under NAME PID: PID's context switches over 10 s while something
# covers it, at most 10 (a second of them would be 33 ticks).
asleep_under() {
    local asleep
    asleep=$(context_switches_in "$2" 10)
    echo "$1: $asleep context switches in 10 s"
    ((asleep <= 10)) || fail "the saver woke $asleep times in 10 s under $1"
}

case "$case_name" in
picture)
    began=$(date +%s%N)
    start saver "$glimmora" /s
    saver=$last_pid
    # The first picture builds up row by row, tick by tick, while its colours
    # fade in: usually in 2 s, but a loaded machine runs fewer ticks a second
    # (over 3 s seen), and nothing asks for it sooner.
    wait_plasma fullscreen 10 || fail "only $colours colours on the screen within 10 s"
    took=$((($(date +%s%N) - began) / 1000000))
    (($(window_count "Screen Saver") >= 1)) || fail "no saver window"
    size="$(identify -format %wx%h "$shot")"
    [[ "$size" == 640x480 ]] || fail "the screenshot is $size"
    alive "$saver" || fail "the saver ended on its own"
    echo "picture: $colours colours in $shot, $took ms after the start"
    ;;

grace)
    start saver "$glimmora" /s
    saver=$last_pid
    wait_window "Screen Saver" "$window_seconds" >/dev/null
    xdotool key a
    sleep 1
    alive "$saver" || fail "a key during the grace ended the saver"
    sleep $((grace_seconds - 1))
    alive "$saver" || fail "the saver ended on its own"
    end_after_grace "$saver" xdotool key a ||
        fail "keys after the grace did not end the saver ($inputs keys, each given 2 s)"
    [[ "$exit_status" == 0 ]] || fail "status $exit_status after a key, not 0"
    echo "grace: key $inputs after the grace ended it"
    ;;

mouse)
    start saver "$glimmora" /s
    saver=$last_pid
    wait_window "Screen Saver" "$window_seconds" >/dev/null
    sleep "$grace_seconds"
    xdotool mousemove 100 100   # the first move after the grace is only recorded
    sleep 0.5
    # Then a 3-pixel move along x, which keeps it, and a 1-pixel move along
    # y, which ends it. A loaded machine stretches the grace, and moves
    # within it are ignored: then the pair is made again a step further on
    # (end_after_grace), and whichever move comes first after the grace is
    # only recorded.
    x=100 y=100
    x_then_y() {
        x=$((x + 3))
        xdotool mousemove "$x" "$y"
        sleep 1
        alive "$saver" || fail "a 3-pixel move along x ended the saver"
        y=$((y + 1))
        xdotool mousemove "$x" "$y"
    }
    end_after_grace "$saver" x_then_y ||
        fail "1-pixel moves along y did not end the saver ($inputs of them, each given 2 s)"
    [[ "$exit_status" == 0 ]] || fail "status $exit_status after a mouse move, not 0"
    echo "mouse: move $inputs along y ended it"
    ;;

about)
    for argument in /c ""; do
        if [[ -n "$argument" ]]; then start about "$glimmora" "$argument"; else start about "$glimmora"; fi
        about=$last_pid
        id="$(wait_window "Glimmora 2" 5)"
        read -r width height < <(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
        [[ "$argument" == /c ]] && screenshot about >/dev/null
        [[ "$(window_count "Screen Saver")" == 0 ]] || fail "the about box opened a saver window"
        sleep 0.5
        alive "$about" || fail "the about box closed on its own"
        # The OK button sits in the middle of the bottom edge.
        xdotool mousemove --window "$id" $((width / 2)) $((height - 30)) click 1
        wait_end "$about" 2 || fail "closing the about box did not end the program"
        [[ "$exit_status" == 1 ]] || fail "status $exit_status after the about box (argument '$argument'), not 1"
        [[ "$(window_count "Glimmora 2")" == 0 ]] || fail "the about box is still on the screen"
    done
    ;;

refusals)
    # Every window made on the screen shows up as a CreateNotify of the root.
    start watch xev -root -event substructure
    # made_windows: the ids of the windows xev has seen made so far.
    made_windows() { awk '$1 == "parent" && $3 == "window" { sub(/,$/, "", $4); print $4 }' "$session_dir/watch.out"; }
    # marker: a window of our own, until xev shows one made. The first says
    # xev watches (it may not yet, and then misses it); the second, made
    # after the refusals, that xev has shown all they may have made (a
    # loaded machine may keep it waiting a while). Their ids are in markers;
    # they stay until the end, so that no other window gets one of them.
    markers=()
    marker() {
        local id seen="" deadline=$((SECONDS + 20)) wait_until
        while [[ -z "$seen" ]]; do
            ((SECONDS < deadline)) || fail "xev never showed a window made"
            start "marker-${#markers[@]}" xlogo -geometry 10x10+0+0 -title "marker ${#markers[@]}"
            id="$(wait_window "marker ${#markers[@]}" 5)"
            markers+=(-e "$id")
            wait_until=$((SECONDS + 2))
            while ((SECONDS < wait_until)); do
                made_windows | grep -qx "$id" && { seen=1; break; }
                sleep 0.1
            done
        done
    }
    marker
    # The root window is a real window: an id that names it only once cut to
    # 32 bits, or its digits run into letters, must still be refused.
    root=$(($(xwininfo -root | awk '/Window id:/ {print $4}')))
    # The letters as a host passes them ("/p 0" is two words), and the one
    # line each leaves on standard error.
    not_an_id=": not a window id (decimal digits, at most 4294967295)"
    refusals=(
        /x "glimmora: unknown switch \"/x\" (try --help)"
        /a "glimmora: unknown switch \"/a\" (try --help)"
        "/p 0" "glimmora: \"/p 0\": no such window"
        "/p x" "glimmora: \"/p x\"$not_an_id"
        "/p 12345" "glimmora: \"/p 12345\": no such window"
        "/p $((root + 4294967296))" "glimmora: \"/p $((root + 4294967296))\"$not_an_id"
        "/p ${root}abc" "glimmora: \"/p ${root}abc\"$not_an_id"
    )
    for ((i = 0; i < ${#refusals[@]}; i += 2)); do
        words="${refusals[i]}"
        status=0
        # shellcheck disable=SC2086
        timeout 5 "$glimmora" $words >"$session_dir/refusal.out" 2>"$session_dir/refusal.err" </dev/null || status=$?
        [[ "$status" == 255 ]] || fail "'$words' gave status $status, not 255"
        said="$(cat "$session_dir/refusal.err")"
        [[ "$said" == "${refusals[i + 1]}" ]] ||
            fail "'$words' said '$said' on standard error, not '${refusals[i + 1]}'"
        [[ ! -s "$session_dir/refusal.out" ]] || fail "'$words' wrote to standard output"
    done
    marker
    made="$(made_windows | grep -vx "${markers[@]}" || true)"
    [[ -z "$made" ]] || fail "a refused command line opened a window ($made): $(grep -A1 CreateNotify "$session_dir/watch.out")"
    ;;

preview)
    start parent xlogo -geometry 320x240+10+10
    parent_pid=$last_pid
    parent="$(wait_window xlogo 5)"
    parent=$((parent))   # the saver takes the id in decimal
    start saver "$glimmora" /p "$parent"
    saver=$last_pid
    wait_window Preview "$window_seconds" >/dev/null
    # Shots until the line is drawn: a loaded machine may take a while.
    deadline=$((SECONDS + 10))
    while true; do
        screenshot preview "$parent" >/dev/null
        # Every green pixel (0, 200, 10) of the line lies in the text's cells at
        # (18, 42), 24 pixels high; there are enough of them to be the ten letters.
        convert "$shots/preview.png" txt:- | awk -F'[,: ]+' '
            /#00C80A/ { n++; if ($1 < 18 || $1 > 160 || $2 < 42 || $2 >= 66) out++ }
            /#[0-9A-F]{6}/ && !/#00C80A/ && !/#000000/ { other++ }
            END { printf "%d %d %d\n", n, out, other }' >"$session_dir/green"
        read -r green outside other <"$session_dir/green"
        (( green >= 150 )) && break
        ((SECONDS < deadline)) || fail "only $green green pixels in the preview after 10 s"
        sleep 0.2
    done
    child="$(xwininfo -root -tree | grep '"Preview":' | head -1)"
    [[ "$child" == *" 320x240+0+0 "* ]] || fail "the preview window does not fill its parent: $child"
    (( outside == 0 )) || fail "$outside green pixels outside the text line"
    (( other == 0 )) || fail "$other pixels neither green nor black in the preview"
    alive "$saver" || fail "the preview ended on its own"
    kill "$parent_pid"
    wait_end "$saver" 2 || fail "the preview did not end within 2 s of its parent going"
    [[ "$exit_status" == 0 ]] || fail "status $exit_status when the parent went, not 0"
    echo "preview: $green green pixels in $shots/preview.png"
    ;;

second)
    start first "$glimmora" /s
    first=$last_pid
    wait_window "Screen Saver" "$window_seconds" >/dev/null
    start second "$glimmora" /s
    wait_end "$last_pid" 2 || fail "the second saver did not end within 2 s"
    [[ "$exit_status" == 0 ]] || fail "the second saver gave status $exit_status, not 0"
    sleep 0.3
    [[ "$(window_count "Screen Saver")" == 1 ]] || fail "$(window_count "Screen Saver") saver windows, not 1"
    alive "$first" || fail "the first saver ended"
    ;;

asleep)
    start saver "$glimmora" /s
    saver=$last_pid
    window="$(wait_window "Screen Saver" "$window_seconds")"
    # Past the grace while seen, so that input ends it later.
    sleep "$grace_seconds"
    echo "seen: $(context_switches_in "$saver" 2) context switches in 2 s"

    # A plain client's window over the whole screen (no window manager: it
    # stays where it asks to be, on top, and takes no focus).
    start cover xlogo -geometry 640x480+0+0
    cover=$last_pid
    wait_window xlogo "$window_seconds" >/dev/null
    sleep 1
    asleep_under "a window covering it" "$saver"
    alive "$saver" || fail "the saver ended under the covering window"

    end_process "$cover"
    picture_moves uncovered "$window"
    echo "uncovered: the picture changed by $moved within a second"

    # Input still ends it while covered.
    start cover xlogo -geometry 640x480+0+0
    wait_window xlogo "$window_seconds" >/dev/null
    sleep 1
    xdotool key a
    wait_end "$saver" 2 || fail "a key under the covering window did not end the saver within 2 s"
    [[ "$exit_status" == 0 ]] || fail "status $exit_status after a key, not 0"
    ;;

unseen_grace)
    # The cover is there first; the saver comes up over it, and the cover is
    # raised again at once, early in the grace (the way a locker comes a
    # second after the saver).
    start cover xlogo -geometry 640x480+0+0
    cover=$last_pid
    cover_window="$(wait_window xlogo "$window_seconds")"
    start saver "$glimmora" /s
    saver=$last_pid
    window="$(wait_window "Screen Saver" "$window_seconds")"
    shown=$(date +%s%N)
    xdotool windowraise "$cover_window"
    late=$((($(date +%s%N) - shown) / 1000000))
    echo "covered $late ms after the saver's window appeared"
    # Hidden from well within the grace, the grace could not have ended
    # before the cover came; a machine too slow for that shows nothing here.
    ((late < 4000)) || skip "the cover came $late ms after the saver: past most of its grace"
    # Hidden for longer than the grace lasts (6 s).
    sleep "$grace_seconds"
    alive "$saver" || fail "the saver ended under the cover"
    end_process "$cover"
    # Once it runs again it has read what came with being seen: the pointer
    # found over it (Xvfb starts it in the middle of the screen).
    picture_moves uncovered "$window"
    xdotool mousemove 100 100
    wait_end "$saver" 2 ||
        fail "one pointer move after $grace_seconds s hidden did not end the saver within 2 s"
    [[ "$exit_status" == 0 ]] || fail "status $exit_status after a pointer move, not 0"
    echo "unseen_grace: one move ended it"
    ;;

composited)
    command -v picom >/dev/null || skip "picom is not installed"
    # No configuration file of the machine's or the user's: no fading, no shadows.
    start compositor picom --backend xrender --config /dev/null
    wait_window picom "$window_seconds" >/dev/null
    start saver "$glimmora" /s
    saver=$last_pid
    window="$(wait_window "Screen Saver" "$window_seconds")"
    wait_plasma composited 10 "$window" || fail "only $colours colours under the compositor within 10 s"
    echo "seen: $(context_switches_in "$saver" 2) context switches in 2 s"

    start cover xlogo -geometry 640x480+0+0
    cover=$last_pid
    wait_window xlogo "$window_seconds" >/dev/null
    sleep 1
    asleep_under "a window over all of it" "$saver"
    alive "$saver" || fail "the saver ended under the covering window"
    end_process "$cover"
    picture_moves uncovered "$window"
    echo "uncovered: the picture changed by $moved within a second"

    if command -v i3lock >/dev/null; then
        # An override-redirect window over everything, with the keyboard
        # and the pointer grabbed.
        start locker i3lock --nofork --color 203040
        locker=$last_pid
        wait_window i3lock "$window_seconds" >/dev/null
        sleep 1
        asleep_under i3lock "$saver"
        alive "$saver" || fail "the saver ended under i3lock"
        end_process "$locker"
        picture_moves unlocked "$window"
        echo "unlocked: the picture changed by $moved within a second"
    else
        echo "i3lock is not installed: the locker is not tried"
    fi

    end_after_grace "$saver" xdotool key a ||
        fail "keys did not end the saver under the compositor ($inputs keys, each given 2 s)"
    [[ "$exit_status" == 0 ]] || fail "status $exit_status after a key, not 0"
    ;;

*)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
