#!/usr/bin/env bash
# End-to-end tests of glimmora-xscreensaver. One case per run:
#   hack_test.sh cli     HACK            refusals and failures: status and one stderr line
#   hack_test.sh window  HACK PARENT     a settings-sized window animates, follows resizes,
#                                        and leaves the input to the daemon's window
#   hack_test.sh seam    HACK PARENT     a window across two monitors shows one picture;
#                                        --root on the bare desktop, one on each monitor
#   hack_test.sh install BUILD_DIR       cmake --install lays the files out for the daemons
# Needs GLIMMORA_SHOTS. Exits 77 when the case cannot run here (see SKIP lines).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../lib/session.sh
source "$here/../lib/session.sh"
# shellcheck source=../lib/monitors_screen.sh
source "$e2e_lib/monitors_screen.sh"
# shellcheck source=install.sh
source "$here/install.sh"

case_name="$1"
shift

# expect_refusal STATUS TEXT COMMAND...: the command exits with STATUS and
# writes exactly one line to stderr, containing TEXT.
expect_refusal() {
    local want="$1" text="$2" status=0
    shift 2
    "$@" >"$session_dir/out" 2>"$session_dir/err" </dev/null || status=$?
    [[ "$status" == "$want" ]] ||
        fail "$*: status $status, expected $want; stderr: $(cat "$session_dir/err")"
    [[ "$(wc -l <"$session_dir/err")" == 1 ]] ||
        fail "$*: expected one line on stderr, got: $(cat "$session_dir/err")"
    grep -qF -- "$text" "$session_dir/err" ||
        fail "$*: stderr lacks '$text': $(cat "$session_dir/err")"
    [[ ! -s "$session_dir/out" ]] || fail "$*: wrote to stdout: $(cat "$session_dir/out")"
}

# Without /proc/self/exe and with a bare name in argv[0] (found in PATH), the
# hack cannot tell its own folder: a glimmora planted in the current folder
# must not run; only absolute installed paths are looked in.
no_program_from_current_folder() {
    local plant="$session_dir/plant" path
    if [[ $EUID != 0 ]] || ! unshare --mount true 2>/dev/null; then
        echo "SKIP: no mount namespace to hide /proc in"
        return
    fi
    for path in /usr/local/bin/glimmora /usr/bin/glimmora; do
        if [[ -e $path ]]; then
            echo "SKIP: an installed $path would be run"
            return
        fi
    done
    mkdir "$plant"
    printf '#!/bin/sh\ntouch "%s/ran"\n' "$plant" >"$plant/glimmora"
    chmod 755 "$plant/glimmora"
    # shellcheck disable=SC2016
    (cd "$plant" && expect_refusal 1 "cannot find the saver program 'glimmora' (looked for /" \
        env PATH="$session_dir/alone:$PATH" unshare --mount sh -c \
        'mount -t tmpfs none /proc && exec glimmora-xscreensaver --root')
    [[ ! -e "$plant/ran" ]] || fail "the hack ran ./glimmora from the current folder"
    if grep -qF "./" "$session_dir/err"; then
        fail "the hack looked in the current folder: $(cat "$session_dir/err")"
    fi
    echo "ok: nothing run from the current folder"
}

case_cli() {
    local hack="$1"
    # Usage mistakes: status 2, before anything touches a display.
    expect_refusal 2 "no window to draw in" env -u XSCREENSAVER_WINDOW -u DISPLAY "$hack"
    expect_refusal 2 "no window to draw in" env -u XSCREENSAVER_WINDOW "$hack" --fps --install
    expect_refusal 2 "'zz' is not a window id" "$hack" --window-id zz
    expect_refusal 2 "'0' is not a window id" "$hack" --window-id 0
    expect_refusal 2 "--window-id needs a value" "$hack" --window-id
    expect_refusal 2 "XSCREENSAVER_WINDOW='0xnope'" env XSCREENSAVER_WINDOW=0xnope "$hack" --root
    expect_refusal 2 "unknown option '--speed'" "$hack" --root --speed 3
    expect_refusal 2 "unexpected argument '/s'" "$hack" /s

    # Failures of the surroundings: status 1.
    expect_refusal 1 "cannot open display" env -u DISPLAY "$hack" --window-id 0x400001
    start_screen 320x240
    expect_refusal 1 "no window 0x1fffff on display '$DISPLAY'" "$hack" --window-id 0x1fffff
    mkdir "$session_dir/alone"
    cp "$hack" "$session_dir/alone/"
    expect_refusal 1 "cannot find the saver program 'glimmora'" \
        "$session_dir/alone/glimmora-xscreensaver" --root
    no_program_from_current_folder


    "$hack" --help >"$session_dir/help" || fail "--help exited with $?"
    grep -q -- "--window-id ID" "$session_dir/help" || fail "--help prints no usage"
    echo "ok: refusals and failures"
}

# count_pixels FILE COLOUR: how many pixels of the picture are exactly COLOUR.
count_pixels() {
    convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" \
        -format "%[fx:round(mean*w*h)]" info:
}

# wait_animated LABEL WINDOW NAME: waits (up to 10 s) until two shots of the
# window taken a second apart both hold many colours and differ: the plasma
# runs there, not the preview line (black and one green). A fade between two
# pictures may pass meanwhile, hence the retries. Leaves the shots in
# NAME_1.png and NAME_2.png and sets animated_colours and animated_changed.
wait_animated() {
    local label="$1" window="$2" name="$3" first second c1=0 c2=0 changed=0 plasma=0
    for _ in $(seq 10); do
        first="$(screenshot "${name}_1" "$window")"
        sleep 1
        second="$(screenshot "${name}_2" "$window")"
        plasma=0
        shows_plasma "$first" && plasma=$((plasma + 1))
        c1=$colours
        shows_plasma "$second" && plasma=$((plasma + 1))
        c2=$colours
        changed="$(compare -metric AE "$first" "$second" null: 2>&1 || true)"
        ((plasma == 2 && changed > 0)) && break
    done
    ((plasma == 2)) ||
        fail "$label: the window shows $c1 and $c2 colours, not the plasma (see $first, $second)"
    ((changed > 0)) || fail "$label: two shots a second apart are the same (see $first, $second)"
    animated_colours="$c1/$c2"
    animated_changed="$changed"
}

# wait_colourful_crops NAME WINDOW CROP1 CROP2: takes screenshots as NAME of
# WINDOW (the whole screen when empty) for up to 10 s until both crops
# (WxH+X+Y) hold 20 colours or more; false if they never do. Sets shot (the
# path) and crop_colours (both counts).
wait_colourful_crops() {
    local first=0 second=0
    for _ in $(seq 20); do
        shot="$(screenshot "$1" "$2")"
        convert "$shot" -crop "$3" +repage "$session_dir/crop1.png"
        convert "$shot" -crop "$4" +repage "$session_dir/crop2.png"
        first="$(colour_count "$session_dir/crop1.png")"
        second="$(colour_count "$session_dir/crop2.png")"
        crop_colours="$first and $second"
        ((first >= 20 && second >= 20)) && return 0
        sleep 0.5
    done
    return 1
}

# start_parent WIDTH HEIGHT: a stand-in for the daemon's window, selecting the
# input a daemon selects; sets parent (its id), parent_pid and parent_events
# (its output).
parents=0
start_parent() {
    parents=$((parents + 1))
    start "parent_$parents" "$parent_program" "$1" "$2" input
    parent_pid=$last_pid
    parent_events="$session_dir/parent_$parents.out"
    parent=""
    for _ in $(seq 50); do
        parent="$(head -n 1 "$parent_events" | tr -d '[:space:]')"
        [[ -n "$parent" ]] && break
        sleep 0.1
    done
    [[ -n "$parent" ]] || fail "the parent window did not appear"
}

# saver_child_geometry: WxH+X+Y of the saver's window inside $parent.
saver_child_geometry() {
    xwininfo -children -id "$parent" | awk '/"Preview"/ {print $(NF-1)}'
}

# run_hack LABEL FORM: runs the hack on $parent as FORM asks; sets saver_pid
# once the hack has become glimmora itself (so the daemon's signals reach it).
run_hack() {
    local label="$1" form="$2"
    local -a args=() env_args=(env -u XSCREENSAVER_WINDOW)
    case "$form" in
        "--window-id HEX") args=(--window-id "$(printf '0x%x' "$parent")") ;;
        "--root ENV_UPPER_HEX")
            args=(--root)
            env_args=(env "XSCREENSAVER_WINDOW=$(printf '0X%X' "$parent")")
            ;;
        "ENV_DECIMAL") env_args=(env "XSCREENSAVER_WINDOW=$parent") ;;
    esac
    start hack "${env_args[@]}" "$hack" "${args[@]}"
    saver_pid=$last_pid
    # Timed by the clock, with room for a loaded machine.
    local comm="" deadline=$((SECONDS + 10))
    while true; do
        comm="$(ps -o comm= -p "$saver_pid" 2>/dev/null || true)"
        [[ "$comm" == glimmora ]] && break
        ((SECONDS < deadline)) || break
        sleep 0.1
    done
    [[ "$comm" == glimmora ]] ||
        fail "$label: process $saver_pid is '$comm', not glimmora"
}

# end_parent LABEL: the daemon takes its window away: the saver ends cleanly.
end_parent() {
    local label="$1"
    kill "$parent_pid"
    wait "$parent_pid" 2>/dev/null || true
    wait_end "$saver_pid" 3 || fail "$label: the saver still runs after its window was destroyed"
    [[ "$exit_status" == 0 ]] || fail "$label: the saver ended with status $exit_status"
}

# The hack in a window the size of a settings dialog's preview: glimmora's
# child fills it and the plasma animates there, however the hack was told the
# window; the input goes on to the daemon's window; the picture follows the
# window when it is resized, letterboxed inside it.
case_window() {
    hack="$1"
    parent_program="$2"
    start_screen 640x480
    local width=300 height=225

    local -a how=(
        "--window-id as hexadecimal|--window-id HEX"
        "--root with XSCREENSAVER_WINDOW as MATE writes it|--root ENV_UPPER_HEX"
        "XSCREENSAVER_WINDOW alone, decimal|ENV_DECIMAL"
    )
    local row label form
    for row in "${how[@]}"; do
        label="${row%%|*}"
        form="${row#*|}"
        start_parent "$width" "$height"
        run_hack "$label" "$form"
        wait_animated "$label" "$parent" hack_window
        local child
        child="$(saver_child_geometry)"
        [[ "$child" == "${width}x${height}+0+0" ]] ||
            fail "$label: the saver's window is '$child', not the whole ${width}x${height} parent"
        end_parent "$label"
        echo "ok: $label: ${width}x${height} animates, $animated_colours colours," \
            "$animated_changed pixels changed in a second"
    done

    label="input and resizing"
    start_parent "$width" "$height"
    run_hack "$label" "--window-id HEX"
    wait_animated "$label" "$parent" hack_window_input

    # What the daemon watches for reaches its window, and the saver goes on.
    xdotool mousemove --sync 150 110 mousemove --sync 40 30 click 1 mousemove --sync 200 150
    # The stand-in prints each event as it reads it; a loaded machine may
    # keep it waiting a while.
    local deadline=$((SECONDS + 10))
    until grep -qx "button 1" "$parent_events" && grep -qx "motion" "$parent_events"; do
        ((SECONDS < deadline)) || break
        sleep 0.1
    done
    grep -qx "button 1" "$parent_events" ||
        fail "$label: a click in the saver did not reach the daemon's window: $(cat "$parent_events")"
    grep -qx "motion" "$parent_events" ||
        fail "$label: pointer motion did not reach the daemon's window: $(cat "$parent_events")"
    alive "$saver_pid" || fail "$label: the saver ended on input"

    # A wider window: the child follows it, and the 4:3 picture is 267 x 200
    # in its middle, black bars of 66 columns at each side.
    xdotool windowsize --sync "$parent" 400 200
    local child="" shot="" bars=-1 middle=0 plasma=0
    for _ in $(seq 30); do
        child="$(saver_child_geometry)"
        [[ "$child" == 400x200+0+0 ]] && break
        sleep 0.1
    done
    [[ "$child" == 400x200+0+0 ]] || fail "$label: the saver's window is $child after the resize"
    for _ in $(seq 20); do
        shot="$(screenshot hack_window_resized "$parent")"
        convert "$shot" -crop 66x200+0+0 +repage "$session_dir/left.png"
        convert "$shot" -crop 66x200+334+0 +repage "$session_dir/right.png"
        convert "$shot" -crop 260x200+70+0 +repage "$session_dir/middle.png"
        bars=$((2 * 66 * 200 - $(count_pixels "$session_dir/left.png" black) -
            $(count_pixels "$session_dir/right.png" black)))
        plasma=0
        shows_plasma "$session_dir/middle.png" && plasma=1
        middle=$colours
        ((bars == 0 && plasma)) && break
        sleep 0.5
    done
    ((bars == 0)) || fail "$label: $bars pixels of the side bars are not black (see $shot)"
    ((plasma)) || fail "$label: the middle has $middle colours after the resize (see $shot)"
    end_parent "$label"
    echo "ok: $label: clicks and motion reach the daemon's window; resized to 400x200," \
        "the picture follows with $middle colours between black bars ($shot)"

    # A hosted-mode value glimmora cannot read is said so, and /p keeps its
    # usual meaning: the preview line (black and one green) in a small window.
    label="GLIMMORA_HOSTED=yes"
    start_parent "$width" "$height"
    start saver env GLIMMORA_HOSTED=yes "$(dirname "$hack")/glimmora" /p "$parent"
    saver_pid=$last_pid
    # Shots until the line is drawn (a loaded machine may take a while), then
    # only it: black and the green of its letters.
    local colours green deadline=$((SECONDS + 10))
    while true; do
        shot="$(screenshot hack_window_unreadable_hosted "$parent")"
        green="$(count_pixels "$shot" "#00C80A")"
        ((green >= 150)) && break
        ((SECONDS < deadline)) || fail "$label: $green green pixels after 10 s, not the preview line ($shot)"
        sleep 0.2
    done
    colours="$(colour_count "$shot")"
    ((colours <= 2)) || fail "$label: $colours colours in a small window, not the preview line ($shot)"
    grep -qF "GLIMMORA_HOSTED='yes' is neither 0 nor 1; not hosted" "$session_dir/saver.err" ||
        fail "$label: no warning on stderr: $(cat "$session_dir/saver.err")"
    end_parent "$label"
    echo "ok: $label: one warning, and the preview line in the small window ($shot)"
}

# check_layout ROOT PREFIX EXEC: the files under ROOT (= DESTDIR + PREFIX) for
# PREFIX; EXEC is the theme's command for the hack, quoted as a desktop entry wants.
check_layout() {
    local root="$1" prefix="$2" exec="$3"
    local hack="$root/libexec/xscreensaver/glimmora-xscreensaver"
    local file
    for file in "$root/bin/glimmora" "$root/bin/glimmora-render" "$hack"; do
        [[ -f "$file" && -x "$file" ]] || fail "not installed as a program: $file"
    done
    local xml="$root/share/xscreensaver/config/glimmora-xscreensaver.xml"
    [[ -f "$xml" ]] || fail "no settings file $xml"
    grep -q '<screensaver name="glimmora-xscreensaver" _label="Glimmora">' "$xml" ||
        fail "$xml does not name the hack"
    grep -q '<command arg="--root"/>' "$xml" || fail "$xml lacks <command arg=\"--root\"/>"
    grep -q '<_description>' "$xml" || fail "$xml lacks a description"

    local theme="$root/share/applications/screensavers/glimmora.desktop"
    [[ -f "$theme" ]] || fail "no MATE theme $theme"
    local want
    for want in "[Desktop Entry]" "Type=Application" "Name=Glimmora" \
        "Exec=$exec --root" \
        "TryExec=$prefix/libexec/xscreensaver/glimmora-xscreensaver" \
        "Categories=Screensaver;" "OnlyShowIn=MATE;"; do
        grep -qxF -- "$want" "$theme" || fail "$theme lacks the line '$want': $(cat "$theme")"
    done
    desktop-file-validate "$theme" >"$session_dir/validate.log" 2>&1 ||
        fail "$theme is not a valid desktop entry: $(cat "$session_dir/validate.log")"
}

case_install() {
    local build="$1"
    # A prefix of the user's choice.
    local prefix="$session_dir/prefix with space"
    install_into "$build" "$prefix"
    check_layout "$prefix" "$prefix" "\"$prefix/libexec/xscreensaver/glimmora-xscreensaver\""
    # A staged install for a package: the files under DESTDIR, the theme naming the final place.
    install_into "$build" /usr "$session_dir/stage"
    check_layout "$session_dir/stage/usr" /usr /usr/libexec/xscreensaver/glimmora-xscreensaver
    echo "ok: cmake --install lays out bin/, libexec/xscreensaver/, the settings file and the theme"
}

# A settings preview may sit across two monitors: it is still one window the
# hack was given, so it shows one picture, letterboxed inside the window, not
# a copy per monitor. 400 x 300 is 4:3: the picture fills the window.
case_seam() {
    hack="$1"
    parent_program="$2"
    start_monitors 1024x768 1024x768

    local label="a 400x300 window across the seam"
    start_parent 400 300
    xdotool windowmove --sync "$parent" 824 100
    run_hack "$label" "--window-id HEX"
    wait_animated "$label" "$parent" hack_window_seam
    # Copies per monitor would be 200 x 150 each, black above and below.
    wait_colourful_crops hack_window_seam "$parent" 400x40+0+0 400x40+0+260 ||
        fail "$label: the top and bottom 40 rows hold $crop_colours colours, not one picture filling the window (see $shot)"
    end_parent "$label"
    echo "ok: $label: one picture fills it ($crop_colours colours in its top and bottom rows, $shot)"

    # Run by hand on the desktop (--root, no daemon): the root window is the
    # X screen, so each monitor gets its own picture, as /s gives them. One
    # picture over both would leave the outer quarters black.
    label="--root on the desktop of two monitors"
    start root env -u XSCREENSAVER_WINDOW "$hack" --root
    wait_colourful_crops hack_root_two_monitors "" 100x768+0+0 100x768+1948+0 ||
        fail "$label: the outer 100 columns hold $crop_colours colours, not a picture on each monitor (see $shot)"
    echo "ok: $label: a picture on each monitor ($crop_colours colours at the outer edges, $shot)"
}

case "$case_name" in
    cli) case_cli "$@" ;;
    window) case_window "$@" ;;
    seam) case_seam "$@" ;;
    install) case_install "$@" ;;
    *) fail "unknown case '$case_name'" ;;
esac
