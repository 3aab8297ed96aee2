#!/usr/bin/env bash
# End-to-end tests of glimmora on Wayland compositors: sway 1.7 headless
# (layer shell, viewporter, screenshots with grim, keys with wtype, a mouse
# through virtual_input) and weston headless (no layer shell). One case per
# run, each in a compositor of its own, checking several things in it:
#
#   wayland_test.sh CASE GLIMMORA VIRTUAL_INPUT SHOTS_DIR
#
#   outputs      two outputs of other shapes, then one added at scale 2, one
#                resized, one at scale 1.5, one disabled: every output shows
#                the plasma letterboxed (exactly black around), the same picture
#                on each, moving; the saver goes on; a key ends it with 0
#   outputs_cpu  the same, the program scaling (GLIMMORA_NO_VIEWPORTER=1)
#   input        nothing ends it during the grace (a key, a button, motion), nor
#                a key held from before the start, nor motion within the
#                threshold; the pointer is hidden over it; after the grace
#                motion past the threshold, a button and a key each end it with 0
#   new_keyboard a keyboard that comes while it runs (wtype's, after an output
#                was added) enters with its key already down: that key was
#                pressed while the saver ran and ends it with 0
#   failing_tick (GLIMMORA is failing_saver: the display fails on every tick
#                from the 60th) the first failure's report and box text, the
#                second's report, then the end with 255: no flood of lines
#   lifecycle    the start (the back-end chosen, --help, --version, refusals
#                that say why on one line), a lock another user holds in a
#                shared runtime folder is passed over with one warning, a
#                second /s ends with 0 and leaves one saver, the compositor
#                killed ends the saver cleanly
#   swayidle     swayidle starts it on idle; the compositor's later timeout
#                still fires while it runs (no idle inhibitor); a key ends it
#   asleep       its compositor's every output without frames (a sway inside
#                sway, its window hidden): the saver sleeps (at most 10
#                context switches in 10 s); seen again, the picture moves
#                within a second; a key ends it while unseen
#   weston       without a layer shell (weston's desktop shell), one full-screen
#                window shows the plasma letterboxed
set -euo pipefail
case_name="$1"
glimmora="$2"
virtual_input="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../lib/session.sh
source "$here/../lib/session.sh"
# shellcheck source=../lib/daemon_user.sh
source "$e2e_lib/daemon_user.sh"
# shellcheck source=sway_session.sh
source "$here/sway_session.sh"
# A folder of the case's own: the cases run side by side, and several take
# shots of the same names.
shots="$4/$case_name"
mkdir -p "$shots"
# A copy of the session's own, so its processes are told apart from those of
# other tests running at the same time as the same user.
cp "$glimmora" "$session_dir/glimmora"
glimmora="$session_dir/glimmora"
# session_savers: the pids of this session's savers.
session_savers() { pgrep -f "^$glimmora " || true; }

# The grace is 200 window messages; at 33 ticks a second it ends after about
# 6 s. Waiting 8 s from the start leaves room on a loaded machine.
grace_seconds=8
# The first picture builds up row by row, tick by tick, while its colours
# fade in: usually in 2 s, but a loaded machine runs fewer ticks a second.
first_picture_seconds=10

# --- Pictures

# box FILE: the bounding box of the pixels that are not black: "X Y W H".
box() {
    convert "$1" -bordercolor black -border 1 -trim \
        -format '%[fx:page.x-1] %[fx:page.y-1] %w %h\n' info: 2>/dev/null
}

# black_outside FILE X Y W H [MARGIN]: true when every pixel outside the
# rectangle (grown by MARGIN on each side) is exactly black.
black_outside() {
    local m="${6:-0}"
    local x0=$(($2 - m)) y0=$(($3 - m)) x1=$(($2 + $4 - 1 + m)) y1=$(($3 + $5 - 1 + m))
    [[ "$(convert "$1" -fill black -draw "rectangle $x0,$y0 $x1,$y1" -format '%[max]' info:)" == 0 ]]
}

# expect_letterboxed FILE OUTPUT X Y W H [MARGIN [LABEL]]: the picture on
# OUTPUT (shot in FILE) fills that place (to within MARGIN pixels) and nothing
# lies outside it. Soon after a start or a change the picture may still be
# dark at an edge (rows not drawn yet, colours still black): while it does
# not fill its place, new shots of OUTPUT are taken for a few seconds. A
# pixel outside the place fails at once.
expect_letterboxed() {
    local file="$1" output="$2" x="$3" y="$4" w="$5" h="$6" m="${7:-1}" label="${8:-$2}"
    local bx by bw bh attempt
    for attempt in 1 2 3 4 5 6 7 8 9; do
        black_outside "$file" "$x" "$y" "$w" "$h" "$m" ||
            fail "$label: pixels that are not black outside the picture's place ${w}x$h+$x+$y ($file)"
        read -r bx by bw bh < <(box "$file")
        # A shot all black (box 1x1) has no picture to place yet.
        if ((bw > 1)); then
            ((bx >= x - m && by >= y - m && bx + bw <= x + w + m && by + bh <= y + h + m)) ||
                fail "$label: the picture at ${bw}x$bh+$bx+$by leaves its place ${w}x$h+$x+$y ($file)"
            # The plasma's own dark pixels may lie at an edge: most of the place, not all.
            if ((bw >= w - 4 * m - 8 && bh >= h - 4 * m - 8)); then
                echo "$label: letterboxed at ${bw}x$bh+$bx+$by in $(identify -format %wx%h "$file")"
                return 0
            fi
        fi
        ((attempt < 9)) || break
        sleep 0.5
        file="$(screenshot "letterbox-$attempt" "$output")"
    done
    fail "$label: the picture at ${bw}x$bh+$bx+$by does not fill its place ${w}x$h+$x+$y ($file)"
}

# difference A GEOMETRY_A B GEOMETRY_B: how unlike two places of two pictures
# are, both brought to 160 x 120 (RMSE, 0 the same, 1 the most unlike).
difference() {
    convert "$1" -crop "$2" +repage -resize '160x120!' "$session_dir/a.ppm"
    convert "$3" -crop "$4" +repage -resize '160x120!' "$session_dir/b.ppm"
    # compare's status says whether they differ; the number is what counts.
    local said
    said="$(compare -metric RMSE "$session_dir/a.ppm" "$session_dir/b.ppm" null: 2>&1 || true)"
    sed -n 's/.*(\([0-9.e-]*\)).*/\1/p' <<<"$said"
}

# wait_output NAME: sway lists the output (as active).
wait_output() {
    for _ in $(seq 50); do
        as_user swaymsg -t get_outputs 2>/dev/null | grep -q "\"name\": \"$1\"" && return 0
        sleep 0.1
    done
    fail "sway has no output $1"
}

# --- Input

key() { as_user wtype -s 300 "$@" >/dev/null 2>"$session_dir/wtype.err" || fail "wtype failed: $(cat "$session_dir/wtype.err")"; }
# held_key KEY: KEY down on a keyboard of its own for a second, then up.
held_key() {
    as_user wtype -P "$1" -s 1000 -p "$1" 2>"$session_dir/wtype.err" || fail "wtype failed: $(cat "$session_dir/wtype.err")"
}
mouse() { as_user "$virtual_input" "$@" 2>"$session_dir/mouse.err" || fail "virtual_input failed: $(cat "$session_dir/mouse.err")"; }

# expect_ends NAME SECONDS WHAT: the saver ends within SECONDS, with status 0.
expect_ends() {
    wait_end "$saver_pid" "$2" || fail "$3 did not end the saver within $2 s"
    expect_ended_with_0 "$1" "$3"
}

# expect_ended_by NAME WHAT COMMAND...: input after the grace ends the saver,
# with status 0. COMMAND is given again while the saver goes on: a loaded
# machine stretches the grace (end_after_grace).
expect_ended_by() {
    local name="$1" what="$2"
    shift 2
    end_after_grace "$saver_pid" "$@" || fail "$what did not end the saver ($inputs times in 30 s)"
    expect_ended_with_0 "$name" "$what"
}

# expect_ended_with_0 NAME WHAT: the saver that has ended said status 0.
expect_ended_with_0() {
    for _ in $(seq 20); do [[ -s "$user_dir/$1.status" ]] && break; sleep 0.05; done
    [[ "$(recorded_status "$1")" == 0 ]] || fail "$2 ended the saver with status $(recorded_status "$1"), not 0"
    echo "$2 ended the saver with status 0"
}

expect_alive() { alive "$saver_pid" || fail "$1 ended the saver (status $(recorded_status saver))"; }

# since START: whole seconds since START (date +%s).
since() { echo $(($(date +%s) - $1)); }

outputs_case() {
    local environment=("$@") file other later same moved
    start_sway "output HEADLESS-1 mode 1024x768 position 0 0
output HEADLESS-2 mode 1280x720 position 1024 0
output HEADLESS-3 mode 1280x720 position 2304 0 scale 2" 2
    local begin
    begin=$(date +%s)
    start_saver saver "${environment[@]}"

    # Every output: the plasma, letterboxed where its shape is not 4:3.
    wait_plasma one "$first_picture_seconds" HEADLESS-1 ||
        fail "HEADLESS-1 shows only $colours colours within $first_picture_seconds s"
    expect_letterboxed "$shot" HEADLESS-1 0 0 1024 768
    wait_plasma two 6 HEADLESS-2 || fail "HEADLESS-2 shows only $colours colours within 6 s"
    expect_letterboxed "$shot" HEADLESS-2 160 0 960 720

    # The same picture on both, at one moment; another moment differs more.
    # Each output shows a tick when its own frame comes, so on a loaded
    # machine one shot may catch them a tick or two apart while the first
    # picture still builds up: a few shots, the closest counts.
    local attempt
    for attempt in 1 2 3 4 5; do
        file="$(screenshot "together-$attempt")"
        same="$(difference "$file" 1024x768+0+0 "$file" 960x720+1184+0)"
        awk -v s="$same" 'BEGIN { exit !(s < 0.06) }' && break
        sleep 0.5
    done
    sleep 1.5
    later="$(screenshot later)"
    moved="$(difference "$file" 1024x768+0+0 "$later" 1024x768+0+0)"
    echo "difference between the outputs $same, between two moments $moved"
    awk -v s="$same" -v m="$moved" 'BEGIN { exit !(s < 0.06 && m > 2 * s && m > 0.02) }' ||
        fail "the outputs differ by $same and two moments by $moved ($file, $later)"

    # An output added while it runs, at scale 2: the same layout in its pixels.
    sway_command create_output
    wait_output HEADLESS-3
    wait_plasma added 6 HEADLESS-3 || fail "HEADLESS-3 shows only $colours colours within 6 s"
    expect_letterboxed "$shot" HEADLESS-3 160 0 960 720

    # Resized (to 5:4, narrower so the outputs do not overlap): bars above
    # and below, at once.
    sway_command output HEADLESS-1 mode 960x768
    sleep 1
    wait_plasma resized 4 HEADLESS-1 || fail "HEADLESS-1 shows only $colours colours within 4 s"
    expect_letterboxed "$shot" HEADLESS-1 0 24 960 720

    # At a fractional scale the place is the same, to a pixel or two.
    sway_command output HEADLESS-2 scale 1.5
    sleep 1
    wait_plasma fractional 4 HEADLESS-2 || fail "HEADLESS-2 shows only $colours colours within 4 s"
    expect_letterboxed "$shot" HEADLESS-2 160 0 960 720 2

    # One output disabled: the saver goes on, the others still move.
    sway_command output HEADLESS-1 disable
    sleep 1
    expect_alive "disabling an output"
    file="$(screenshot after-disable HEADLESS-3)"
    sleep 1
    other="$(screenshot after-disable-later HEADLESS-3)"
    moved="$(difference "$file" 960x720+160+0 "$other" 960x720+160+0)"
    awk -v m="$moved" 'BEGIN { exit !(m > 0.01) }' ||
        fail "HEADLESS-3 did not change in 1 s after HEADLESS-1 was disabled ($moved)"

    # Past the grace, a key ends it.
    sleep_past "$begin" "$grace_seconds"
    expect_ended_by saver "a key" key x
}

input_case() {
    start_sway "output HEADLESS-1 mode 1280x720 position 0 0" 1
    # A pointer, pushed into the top-left corner (a black bar: the output is
    # 16:9), there before the start and for the whole case.
    start_as_user pointer glimmora_virtua "$virtual_input" motion -5000 -5000 wait 120000
    # A key pressed before the start and released after the grace.
    start_as_user held wtype wtype -P space -s $((grace_seconds * 1000 + 2500)) -p space
    sleep 1
    local begin
    begin=$(date +%s)
    start_saver saver WAYLAND_DEBUG=1
    # During the grace nothing ends it. The grace lasts at least about 5 s
    # from the start (200 messages, at most 33 ticks a second), and a loaded
    # machine can spend that on screenshots: the input comes as soon as the
    # saver has the keyboard's focus (its protocol log says so), one program
    # for the motion and the button; the plasma is looked for after.
    local deadline=$((SECONDS + 10))
    until grep -Eq 'wl_keyboard@[0-9]+\.enter\(' "$session_dir/saver.err"; do
        ((SECONDS < deadline)) || fail "the saver did not get the keyboard's focus within 10 s"
        sleep 0.05
    done
    key a
    mouse motion 40 30 button left
    sleep 0.5
    expect_alive "input during the grace"
    wait_plasma input "$first_picture_seconds" HEADLESS-1 ||
        fail "HEADLESS-1 shows only $colours colours within $first_picture_seconds s"
    # The pointer, still in the bar, is not drawn there over the saver
    # (headless outputs draw the cursor into the picture, so a shown one
    # would be in the screenshot), during the grace or after it.
    expect_letterboxed "$(screenshot pointer HEADLESS-1)" HEADLESS-1 160 0 960 720 1 \
        "HEADLESS-1 with the pointer in a bar"
    expect_alive "the pointer over it"
    sleep_past "$begin" $((grace_seconds + 2))
    expect_alive "a key held from before the start, released after the grace,"
    # Within the threshold along x, several times: it goes on.
    mouse motion 2 0 wait 200 motion 3 0 wait 200 motion -3 0
    sleep 0.5
    expect_alive "motion within the threshold"
    expect_ended_by saver "motion past the threshold" mouse motion 40 0

    for ending in button key; do
        begin=$(date +%s)
        start_saver "$ending"
        sleep_past "$begin" "$grace_seconds"
        expect_alive "waiting for the grace to pass"
        if [[ "$ending" == button ]]; then
            expect_ended_by "$ending" "a $ending after the grace" mouse button right
        else
            expect_ended_by "$ending" "a $ending after the grace" key q
        fi
    done
}

new_keyboard_case() {
    start_sway "output HEADLESS-1 mode 1024x768 position 0 0" 1
    start_saver saver WAYLAND_DEBUG=1
    sleep 10
    sway_command create_output
    wait_output HEADLESS-2
    sleep 3
    expect_alive "adding an output"
    # wtype's virtual keyboard is new to the seat, and its key goes down at
    # once, so the saver's new wl_keyboard enters with it already listed. The
    # key is held a while: a key pressed and released at once (wtype -k) may
    # be gone with its keyboard before the saver has asked for that keyboard,
    # and then the saver never hears of it at all.
    expect_ended_by saver "Escape on a keyboard that came after the start" held_key Escape
    # What the case stands for: the key came in the enter (array[4]: one
    # key), not as a key event (the saver ended before any came).
    grep -E 'wl_keyboard@[0-9]+\.enter\(.*array\[[1-9]' "$session_dir/saver.err" | tail -1 ||
        echo "(this time the key came as a key event of its own)"
}

failing_tick_case() {
    start_sway "output HEADLESS-1 mode 1024x768 position 0 0" 1
    start_saver saver
    wait_end "$saver_pid" 10 || fail "the saver still runs 10 s after its display began to fail"
    for _ in $(seq 20); do [[ -s "$user_dir/saver.status" ]] && break; sleep 0.05; done
    [[ "$(recorded_status saver)" == 255 ]] || fail "status $(recorded_status saver), not 255"
    local log="$session_dir/saver.err" reports boxes
    reports="$(grep -c "^DirectDraw error = DDERR_SURFACELOST" "$log" || true)"
    boxes="$(grep -c "^ERROR: Glimmora.ProForTime(x) failed" "$log" || true)"
    [[ "$reports" == 2 && "$boxes" == 1 ]] ||
        fail "$reports reports and $boxes failure lines, not 2 and 1: $(head -40 "$log")"
    grep -q "failed on two ticks in a row" "$log" || fail "no line about the lasting failure: $(cat "$log")"
    echo "two failed ticks: $(wc -l <"$log") lines on standard error, then status 255"
}

# run_once NAME COMMAND...: runs it to its end (at most 10 s) in the session;
# its status in $status, its output in NAME.out and NAME.err.
run_once() {
    local name="$1"
    shift
    status=0
    as_user timeout 10 "$@" >"$session_dir/$name.out" 2>"$session_dir/$name.err" </dev/null || status=$?
}

# expect_refusal NAME TEXT: status 255, one line on standard error holding TEXT.
expect_refusal() {
    [[ "$status" == 255 ]] || fail "$1: status $status, not 255"
    [[ "$(wc -l <"$session_dir/$1.err")" == 1 ]] || fail "$1: not one line: $(cat "$session_dir/$1.err")"
    grep -qF "$2" "$session_dir/$1.err" || fail "$1: no \"$2\" in: $(cat "$session_dir/$1.err")"
    echo "$1: $(cat "$session_dir/$1.err")"
}

lifecycle_case() {
    # Before any compositor: the switches and the refusals.
    run_once help "$glimmora" --help
    [[ "$status" == 0 && ! -s "$session_dir/help.err" ]] || fail "--help: status $status"
    for word in /s /p /c GLIMMORA_BACKEND WAYLAND_DISPLAY "man glimmora" swayidle; do
        grep -qF -- "$word" "$session_dir/help.out" || fail "--help does not mention $word"
    done
    run_once version "$glimmora" --version
    [[ "$status" == 0 ]] || fail "--version: status $status"
    grep -qE '^glimmora [0-9]' "$session_dir/version.out" || fail "--version: $(cat "$session_dir/version.out")"
    run_once unknown "$glimmora" --helpme
    [[ "$status" == 255 ]] || fail "--helpme: status $status, not 255"
    run_once forced-wayland env GLIMMORA_BACKEND=wayland "$glimmora" /s
    expect_refusal forced-wayland "GLIMMORA_BACKEND=wayland, but no Wayland compositor answers"

    start_sway "output HEADLESS-1 mode 800x600 position 0 0" 1
    run_once forced-x11 env GLIMMORA_BACKEND=x11 "$glimmora" /s
    expect_refusal forced-x11 "GLIMMORA_BACKEND=x11, but no X display can be opened"
    run_once preview "$glimmora" /p 12345
    expect_refusal preview "/p needs an X display"
    # The about box without an X display: its text on standard error.
    run_once about "$glimmora" /c
    [[ "$status" == 1 ]] || fail "/c: status $status, not 1"
    grep -q "Glimmora 2" "$session_dir/about.err" || fail "/c: $(cat "$session_dir/about.err")"

    # A runtime folder anyone can write to, where another user made the
    # one-saver lock and holds it: the saver must not take that for a running
    # saver and show nothing; it runs without the lock and says so once.
    local shared="$session_dir/shared" socket lock
    socket="$(find "$runtime_dir" -maxdepth 1 -name 'wayland-*' -type s | head -1)"
    mkdir -m 1777 "$shared"
    lock="$shared/glimmora-$(printf %s "$socket" | tr -c 'A-Za-z0-9._-' _)-WindowsScreenSaverClass.lock"
    # Open to all, as a user who wants to hold the saver off would leave it.
    install -m 666 /dev/null "$lock"
    start holder flock -x "$lock" sleep 60
    # Held before the saver starts: a saver that came first would take the
    # lock itself and rightly say nothing.
    local deadline=$((SECONDS + 10))
    while flock -n -x "$lock" true; do
        ((SECONDS < deadline)) || fail "flock did not take $lock within 10 s"
        sleep 0.05
    done
    start_saver shared XDG_RUNTIME_DIR="$shared" WAYLAND_DISPLAY="$socket"
    wait_plasma shared "$first_picture_seconds" HEADLESS-1 ||
        fail "a lock held in a shared runtime folder kept the saver from showing: $(cat "$session_dir/shared.err")"
    [[ "$(grep -c "running without the one-saver lock" "$session_dir/shared.err")" == 1 ]] ||
        fail "not one warning about the shared runtime folder: $(cat "$session_dir/shared.err")"
    end_process "$saver_pid"

    # Chosen by itself: a layer-shell saver (an unknown forced value is set aside).
    start_saver first GLIMMORA_BACKEND=sideways
    wait_plasma first "$first_picture_seconds" HEADLESS-1 ||
        fail "HEADLESS-1 shows only $colours colours within $first_picture_seconds s"
    grep -q 'unknown GLIMMORA_BACKEND "sideways"' "$session_dir/first.err" ||
        fail "no word about the unknown GLIMMORA_BACKEND: $(cat "$session_dir/first.err")"
    as_user swaymsg -t get_tree >/dev/null || true
    # A second start finds the first by its lock and ends at once with 0.
    run_once second "$glimmora" /s
    [[ "$status" == 0 ]] || fail "a second /s gave status $status, not 0"
    [[ "$(session_savers | wc -l)" == 1 ]] || fail "$(session_savers | wc -l) savers run, not 1"
    expect_alive "a second start"
    ls "$runtime_dir"/glimmora-*.lock >/dev/null 2>&1 || fail "no lock in the runtime folder"

    # The compositor killed: the saver ends cleanly, at once.
    kill -9 "$compositor_pid"
    wait_end "$saver_pid" 3 || fail "the saver still runs 3 s after the compositor went"
    for _ in $(seq 20); do [[ -s "$user_dir/first.status" ]] && break; sleep 0.05; done
    [[ "$(recorded_status first)" == 0 ]] ||
        fail "the saver ended with status $(recorded_status first) when the compositor went, not 0"
    grep -q "lost the connection to the Wayland compositor" "$session_dir/first.err" ||
        fail "no word about the compositor: $(cat "$session_dir/first.err")"
    echo "the compositor killed: $(grep glimmora: "$session_dir/first.err" | tail -1)"
}

swayidle_case() {
    command -v swayidle >/dev/null || skip "no swayidle (Debian package swayidle)"
    start_sway "output HEADLESS-1 mode 1024x768 position 0 0" 1
    # As desktop/wayland/swayidle-config.example has it (with -w, which waits
    # for each command), the later timeout standing for the locker and the
    # screens switched off.
    cat >"$session_dir/swayidle.config" <<CONFIG
timeout 1 '$glimmora /s &' resume 'pkill -f "^$glimmora "'
timeout 5 'touch $user_dir/later-timeout; swaymsg "output * dpms off"'
CONFIG
    start_as_user swayidle swayidle swayidle -w -C "$session_dir/swayidle.config"
    local begin
    begin=$(date +%s)
    saver_pid=""
    for _ in $(seq 100); do
        saver_pid="$(session_savers | head -1)"
        [[ -n "$saver_pid" ]] && break
        sleep 0.1
    done
    [[ -n "$saver_pid" ]] || fail "swayidle did not start glimmora within 10 s of idle"
    wait_plasma idle "$first_picture_seconds" HEADLESS-1 ||
        fail "HEADLESS-1 shows only $colours colours within $first_picture_seconds s"
    for _ in $(seq 100); do
        [[ -e "$user_dir/later-timeout" ]] && break
        alive "$saver_pid" || fail "the saver ended on its own"
        sleep 0.1
    done
    [[ -e "$user_dir/later-timeout" ]] || fail "the later timeout did not fire while the saver ran"
    sleep 1
    expect_alive "the later timeout and the outputs switched off"
    echo "the later timeout fired $(since "$begin") s after the saver started"
    # Input: the session is active again; the saver ends (by swayidle's resume
    # command during its grace, by itself after it).
    key x
    wait_end "$saver_pid" 3 || fail "a key did not end the saver swayidle started"
    echo "a key ended the saver swayidle started"
}

asleep_case() {
    # The saver's compositor is a sway inside the test's sway: its output
    # stops taking frames while its window is on a workspace not shown.
    start_sway "output HEADLESS-1 mode 1024x768 position 0 0" 1
    start_nested_sway
    local begin before asleep file again moved
    begin=$(date +%s)
    start_saver saver
    wait_plasma asleep "$first_picture_seconds" WL-1 ||
        fail "WL-1 shows only $colours colours within $first_picture_seconds s"
    # Past the grace while seen, so that input ends it later.
    sleep_past "$begin" "$grace_seconds"
    echo "seen: $(context_switches_in "$saver_pid" 2) context switches in 2 s"

    outer_command workspace 2
    # The last frame callback is given up on after a tenth of a second.
    sleep 1
    asleep=$(context_switches_in "$saver_pid" 10)
    echo "unseen: $asleep context switches in 10 s"
    ((asleep <= 10)) || fail "the saver woke $asleep times in 10 s while its output took no frames"
    expect_alive "hiding its output"

    outer_command workspace 1
    file="$(screenshot seen-again WL-1)"
    sleep 0.7
    again="$(screenshot seen-again-later WL-1)"
    local size
    size="$(identify -format %wx%h+0+0 "$file")"
    moved="$(difference "$file" "$size" "$again" "$size")"
    echo "seen again: the picture changed by $moved within a second"
    awk -v m="$moved" 'BEGIN { exit !(m > 0.01) }' ||
        fail "the picture did not move within a second of being seen again ($moved: $file, $again)"

    # Input still ends it while nothing is seen.
    outer_command workspace 2
    sleep 1
    key x
    expect_ends saver 3 "a key while unseen"
}

weston_case() {
    start_weston 1024x640
    start_saver saver
    wait_plasma weston "$first_picture_seconds" ||
        fail "only $colours colours on weston within $first_picture_seconds s"
    expect_letterboxed "$shot" weston 85 0 853 640
    expect_alive "showing the window"
    kill "$saver_pid"
}

case "$case_name" in
outputs) outputs_case ;;
outputs_cpu) outputs_case GLIMMORA_NO_VIEWPORTER=1 ;;
input) input_case ;;
new_keyboard) new_keyboard_case ;;
failing_tick) failing_tick_case ;;
lifecycle) lifecycle_case ;;
swayidle) swayidle_case ;;
asleep) asleep_case ;;
weston) weston_case ;;
*) fail "no such case" ;;
esac
echo "PASS ($case_name)"
