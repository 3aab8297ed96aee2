#!/usr/bin/env bash
# glimmora when its display goes away. One case per run:
#
#   display_gone_test.sh CASE GLIMMORA
#
#   fullscreen   /s runs; the X server is killed: the saver ends within 2 s,
#                by itself (not by a signal), with a line on standard error
#                that says the connection to the X server was lost
#   preview      the same for /p inside an X window of another program
#   about        the same while the about box waits for its OK
#   no_display   /s without any X server ends at once with a non-zero status
#                and a line on standard error; /p 1234 ends at once with -1
#                (a handle of no window: nothing is shown)
#
# Each run starts its own Xvfb (-displayfd) and ends everything it started.
set -euo pipefail
# shellcheck source=../lib/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/session.sh"

case_name="$1"
glimmora="$2"

# ended_by_itself STATUS: a failure status of the program's own (255 is its
# -1), not 0 and not the 128 + n of a process ended by signal n (a crash, an
# abort, a core dump).
ended_by_itself() {
    (($1 != 0 && ($1 < 128 || $1 == 255)))
}

# saver_on_screen TITLE ARGS...: starts the saver with ARGS, waits for its
# window TITLE, then takes the X server away under it.
saver_on_screen() {
    local title="$1"
    shift
    start saver "$glimmora" "$@"
    local saver=$last_pid
    wait_window "$title" 5 >/dev/null
    server_goes "$saver"
}

# The saver is running on the screen; the X server goes away at once.
server_goes() {
    local saver="$1"
    sleep 1.5
    alive "$saver" || fail "the saver ended before the X server went"
    stop_screen KILL
    local begin end
    begin=$(date +%s%N)
    wait_end "$saver" 3 || fail "the saver still runs 3 s after the X server went"
    end=$(date +%s%N)
    local status=$exit_status
    local ms=$(((end - begin) / 1000000))
    ((ms <= 2000)) || fail "the saver took $ms ms to end"
    ended_by_itself "$status" || fail "status $status after the X server went"
    grep -qi "lost the connection to the X server" "$session_dir/saver.err" ||
        fail "no line on standard error about the lost X server"
    [[ "$(wc -l <"$session_dir/saver.err")" -le 3 ]] || fail "more than a few lines on standard error"
    ls "$session_dir"/core* >/dev/null 2>&1 && fail "a core file was left"
    echo "$case_name: ended $ms ms after the X server went, status $status: $(head -1 "$session_dir/saver.err")"
}

cd "$session_dir"
ulimit -c unlimited 2>/dev/null || true

case "$case_name" in
fullscreen)
    start_screen 800x600
    saver_on_screen "Screen Saver" /s
    ;;

preview)
    start_screen 800x600
    start parent xlogo -geometry 300x200+10+10
    parent="$(wait_window xlogo 5)"
    saver_on_screen "Preview" /p "$((parent))"
    ;;

about)
    start_screen 800x600
    saver_on_screen "Glimmora 2" /c
    ;;

no_display)
    unset DISPLAY
    for words in /s "/p 1234"; do
        status=0
        # shellcheck disable=SC2086
        timeout 5 "$glimmora" $words >"$session_dir/saver.out" 2>"$session_dir/saver.err" </dev/null || status=$?
        ((status != 124)) || fail "'$words' without a display hung"
        ended_by_itself "$status" || fail "'$words' without a display: status $status"
        if [[ "$words" == /s ]]; then
            [[ -s "$session_dir/saver.err" ]] || fail "'$words' without a display said nothing"
        else
            ((status == 255)) || fail "'$words' without a display: status $status, not 255"
        fi
        echo "$words without a display: status $status: $(head -1 "$session_dir/saver.err")"
    done
    ;;

*)
    fail "unknown case"
    ;;
esac
