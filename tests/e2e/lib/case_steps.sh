# shellcheck shell=bash disable=SC2154  # case_name and work are the script's
# Sourced by end-to-end scripts that run one case each: reporting a failure
# with what the programs said, and starting programs whose output is kept.
# The script sets case_name and work (its own folder) and an array
# `started` (pids to end at the end). Source it, don't run it.

# fail MESSAGE: says which case failed and why, shows the programs' standard
# error, and ends the script with status 1.
fail() {
    echo "FAIL ($case_name): $*" >&2
    for f in "$work"/*.err; do
        [[ -s "$f" ]] && { echo "--- ${f##*/}:"; cat "$f"; } >&2
    done
    exit 1
}

# start NAME COMMAND...: runs it in the background, its output in
# $work/NAME.out and .err; its pid in $last_pid and in `started`.
start() {
    local name="$1"
    shift
    "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null &
    last_pid=$!
    started+=("$last_pid")
}
