# shellcheck shell=bash disable=SC2154  # glimmora and idle_pid are the test's
# Sourced, after session.sh, by the tests that run glimmora-idle in a session
# of its own: the savers it starts, told apart from other tests' by the path
# of the session's own copy of glimmora ($glimmora), and checked to be the
# children of the daemon ($idle_pid).
#
#   session_savers         the pids of this session's savers
#   wait_saver SECONDS     the pid of the one saver once it runs

# session_savers: the pids of this session's savers.
session_savers() { pgrep -f "^$glimmora /s" || true; }

# wait_saver SECONDS: the pid of this session's one saver, a child of the
# daemon, once it runs; fails when none starts within SECONDS (by the clock:
# a loaded machine's looks are slow, and must not stretch the wait).
wait_saver() {
    local pids deadline=$((SECONDS + $1))
    while true; do
        pids="$(session_savers)"
        if [[ -n "$pids" ]]; then
            (($(wc -w <<<"$pids") == 1)) || fail "more than one saver: $pids"
            [[ "$(ps -o ppid= -p "$pids" | tr -d ' ')" == "$idle_pid" ]] ||
                fail "the saver $pids is not glimmora-idle's child"
            echo "$pids"
            return 0
        fi
        alive "$idle_pid" || fail "glimmora-idle ended"
        ((SECONDS < deadline)) || fail "no saver within $1 s"
        sleep 0.1
    done
}
