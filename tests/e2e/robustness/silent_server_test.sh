#!/usr/bin/env bash
# glimmora /s and glimmora-idle against display servers that take the
# connection and never answer (silent_server, a Wayland socket or an X one).
# Either gives up within 15 s with one line on standard error that names the
# display and says it did not answer: the saver with status 255, whether a
# back-end is forced or chosen; glimmora-idle with 1, as where no idle source
# works, having asked the silent compositor once for both Wayland sources. A
# signal sent 1 s into the wait ends either within 2 s. One case per run:
#
#   silent_server_test.sh CASE GLIMMORA GLIMMORA_IDLE SILENT_SERVER
#
# The cases (the CMakeLists reads their names from this table):
#
# case                  program  silent       GLIMMORA_BACKEND  signal  status
cases='
saver_wayland_forced    saver    wayland      wayland           -       255
saver_wayland_chosen    saver    wayland      -                 -       255
saver_x11               saver    x11          -                 -       255
saver_x11_forced        saver    x11          x11               -       255
saver_wayland_term      saver    wayland      -                 TERM    -
saver_x11_term          saver    x11          -                 TERM    -
idle_wayland            idle     wayland      -                 -       1
idle_x11                idle     x11          -                 -       1
idle_wayland_and_x11    idle     wayland,x11  -                 -       1
idle_wayland_term       idle     wayland      -                 TERM    -
idle_x11_term           idle     x11          -                 TERM    -
idle_wayland_int        idle     wayland      -                 INT     -
idle_x11_hup            idle     x11          -                 HUP     -
'
set -euo pipefail
case_name="$1"
# shellcheck source=../lib/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/session.sh"
glimmora="$2"
idle="$3"
silent="$4"

row="$(grep -E "^$case_name " <<<"$cases")" || fail "no such case"
read -r _ program servers forced signal status <<<"$row"

# A private runtime folder for the Wayland socket and the programs' locks.
runtime="$session_dir/run"
mkdir -m 700 "$runtime"
program_env=(env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime")
[[ "$forced" == - ]] || program_env+=(GLIMMORA_BACKEND="$forced")
names=()

# await_server NAME PATTERN: waits (up to 10 s) until the silent server NAME
# has said a line matching PATTERN.
await_server() {
    local deadline=$((SECONDS + 10))
    until grep -q "$2" "$session_dir/$1.out" 2>/dev/null; do
        ((SECONDS < deadline)) || fail "the silent server $1 did not say '$2'"
        sleep 0.05
    done
}

if [[ "$servers" == *wayland* ]]; then
    start wayland "$silent" "$runtime/wayland-silent"
    await_server wayland '^listening'
    program_env+=(WAYLAND_DISPLAY=wayland-silent)
    names+=(wayland-silent)
fi
if [[ "$servers" == *x11* ]]; then
    start x11 "$silent" --x11 400
    await_server x11 '^listening'
    display=":$(sed -n 's/^display //p' "$session_dir/x11.out")"
    program_env+=(DISPLAY="$display")
    names+=("$display")
fi
command=("$glimmora" /s)
[[ "$program" == idle ]] && command=("$idle")
# Dispositions as a service manager or a terminal's foreground gives them
# (a background job of a script would start with SIGINT ignored).
command=(env --default-signal "${command[@]}")

now() { echo "${EPOCHREALTIME/./}"; }  # microseconds

if [[ "$signal" == - ]]; then
    began=$(now)
    ended=0
    "${program_env[@]}" timeout 30 "${command[@]}" >"$session_dir/program.out" \
        2>"$session_dir/program.err" </dev/null || ended=$?
    took=$((($(now) - began) / 1000000))
    err="$(cat "$session_dir/program.err")"
    [[ "$ended" != 124 ]] || fail "still waiting for the server after 30 s"
    [[ "$ended" == "$status" ]] || fail "status $ended, not $status"
    ((took <= 15)) || fail "gave up only after $took s"
    [[ "$(wc -l <"$session_dir/program.err")" == 1 ]] || fail "not one line: $err"
    [[ "$err" == *"did not answer"* ]] || fail "the line does not say the server did not answer: $err"
    for name in "${names[@]}"; do
        [[ "$err" == *"$name"* ]] || fail "the line does not name $name: $err"
    done
    if [[ "$program" == idle && "$servers" == *wayland* ]]; then
        accepted=$(grep -c '^accepted' "$session_dir/wayland.out" || true)
        [[ "$accepted" == 1 ]] || fail "connected $accepted times to the silent compositor, not once"
    fi
    echo "after $took s, status $ended: $err"
else
    start program "${program_env[@]}" "${command[@]}"
    pid=$last_pid
    server="${servers%%,*}"
    await_server "$server" '^accepted'
    # The signal comes 1 s into the wait, well within the time limit.
    sleep 1
    alive "$pid" || fail "ended before the signal"
    sent=$(now)
    kill -"$signal" "$pid"
    wait_end "$pid" 2 || fail "still running 2 s after SIG$signal"
    took_ms=$((($(now) - sent) / 1000))
    ((took_ms <= 2000)) || fail "ended only $took_ms ms after SIG$signal"
    signal_status=$((128 + $(kill -l "$signal")))
    # Ended by the signal itself, or by its own clean end on it.
    [[ "$exit_status" == "$signal_status" || "$exit_status" == 0 ]] ||
        fail "status $exit_status after SIG$signal, not $signal_status (or 0)"
    echo "SIG$signal ended it after $took_ms ms, status $exit_status"
fi
echo "PASS ($case_name)"
