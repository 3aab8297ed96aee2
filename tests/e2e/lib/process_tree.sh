# shellcheck shell=bash
# Sourced by the scripts that start a program through wrappers (runuser, env,
# a shell) and need the program's own pid, and by those that count its
# wake-ups: the Wayland and X11 tests and benchmarks. Defines functions only.

# descendant PID NAME: the process called NAME at or below PID, if any.
descendant() {
    local queue=("$1") pid
    while ((${#queue[@]})); do
        pid="${queue[0]}"
        queue=("${queue[@]:1}")
        [[ "$(ps -o comm= -p "$pid" 2>/dev/null)" == "$2" ]] && { echo "$pid"; return 0; }
        # shellcheck disable=SC2207
        queue+=($(pgrep -P "$pid"))
    done
    return 1
}

# context_switches PID: how often PID has stopped running so far, voluntarily
# (it waited) or not (the scheduler put it aside); each wake-up adds one.
context_switches() {
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }' "/proc/$1/status"
}
