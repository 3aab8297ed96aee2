# shellcheck shell=bash
# Sourced by the scripts that start a program through wrappers (runuser, env,
# a shell) and need the program's own pid, and by those that count its
# wake-ups: the Wayland and X11 tests and benchmarks. Defines functions only.

# descendant PID NAME: the process called NAME at or below PID, if any (the
# nearest, breadth first). One listing of all processes, walked in awk: a
# walk with a ps and a pgrep for each process on the way took seconds on a
# loaded machine, while the program it looks for was already running.
descendant() {
    ps -e -o pid=,ppid=,comm= 2>/dev/null | awk -v root="$1" -v name="$2" '
        {
            command = $0
            sub(/^ *[0-9]+ +[0-9]+ /, "", command)
            comm[$1] = command
            children[$2] = children[$2] " " $1
        }
        END {
            queue[0] = root
            for (head = 0; head < tail + 1; head++) {
                pid = queue[head]
                if (pid in comm && comm[pid] == name) { print pid; exit 0 }
                count = split(children[pid], below, " ")
                for (i = 1; i <= count; i++) queue[++tail] = below[i]
            }
            exit 1
        }'
}

# context_switches PID: how often PID has stopped running so far, voluntarily
# (it waited) or not (the scheduler put it aside); each wake-up adds one.
context_switches() {
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }' "/proc/$1/status"
}

# context_switches_in PID SECONDS: PID's context switches over the next
# SECONDS, that is its wake-ups in that time.
context_switches_in() {
    local before
    before=$(context_switches "$1")
    sleep "$2"
    echo $(($(context_switches "$1") - before))
}
