# shellcheck shell=bash
# Sourced by the scripts that start a program through wrappers (runuser, env,
# a shell) and need the program's own pid: the Wayland tests and the Wayland
# CPU benchmark. Defines functions only.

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
