#!/usr/bin/env bash
# glimmora /s against a compositor that takes the connection and never
# answers: it gives up within a few seconds, with one line on standard error
# and status 255, whether the Wayland back-end is forced or chosen.
#
#   silent_compositor_test.sh GLIMMORA SILENT_COMPOSITOR
set -euo pipefail
case_name=silent_compositor
# shellcheck source=../lib/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/session.sh"
glimmora="$1"
silent="$2"

unset DISPLAY
runtime_dir="$session_dir/run"
mkdir -m 700 "$runtime_dir"
start compositor "$silent" "$runtime_dir/wayland-silent"
for _ in $(seq 50); do
    [[ -S "$runtime_dir/wayland-silent" ]] && break
    sleep 0.1
done
[[ -S "$runtime_dir/wayland-silent" ]] || fail "the silent compositor made no socket"

for forced in wayland ""; do
    name="forced-${forced:-none}"
    began=$(date +%s)
    status=0
    env XDG_RUNTIME_DIR="$runtime_dir" WAYLAND_DISPLAY=wayland-silent GLIMMORA_BACKEND="$forced" \
        timeout 30 "$glimmora" /s >"$session_dir/$name.out" 2>"$session_dir/$name.err" </dev/null ||
        status=$?
    took=$(($(date +%s) - began))
    [[ "$status" != 124 ]] || fail "$name: still waiting for the compositor after 30 s"
    [[ "$status" == 255 ]] || fail "$name: status $status, not 255"
    [[ "$(wc -l <"$session_dir/$name.err")" == 1 ]] ||
        fail "$name: not one line: $(cat "$session_dir/$name.err")"
    grep -q "did not answer" "$session_dir/$name.err" ||
        fail "$name: the line does not say the compositor did not answer: $(cat "$session_dir/$name.err")"
    ((took <= 15)) || fail "$name: gave up only after $took s"
    echo "$name: after $took s: $(cat "$session_dir/$name.err")"
done
alive "$last_pid" || fail "the silent compositor ended"
echo "PASS ($case_name)"
