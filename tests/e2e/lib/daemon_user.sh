# shellcheck shell=bash disable=SC2154  # session_dir is session.sh's, daemon_sid the test's
# Sourced, after session.sh, by the tests of daemons that refuse to run as
# root (screen-saver daemons will not start hacks as root, sway will not run
# at all): as root a test runs them as an unprivileged user of its own, made
# once (a system user without a home or a login shell).
#
#   daemon_user            the user's name: GLIMMORA_TEST_USER, else glimmora-e2e
#   daemon_environment     VAR=VALUE words every as_user command gets (empty;
#                          a compositor's suite puts its runtime folder there)
#   as_user COMMAND...     as that user (as ourselves when not root)
#   ensure_daemon_user WHY, give_to_daemon_user PATH...

daemon_user="${GLIMMORA_TEST_USER:-glimmora-e2e}"
daemon_environment=()

# as_user COMMAND...: runs COMMAND as the daemon's user (as ourselves when not
# root), with daemon_environment added to its environment.
as_user() {
    local command=("$@")
    ((${#daemon_environment[@]})) && command=(env "${daemon_environment[@]}" "$@")
    if [[ "$(id -u)" == 0 ]]; then
        runuser -u "$daemon_user" -- "${command[@]}"
    else
        "${command[@]}"
    fi
}

# ensure_daemon_user WHY: as root, makes sure the user exists and commands run
# as it; skips the test when that cannot be, saying WHY root will not do.
ensure_daemon_user() {
    [[ "$(id -u)" == 0 ]] || return 0
    local why="${1:?ensure_daemon_user: say why root will not do}"
    if ! getent passwd "$daemon_user" >/dev/null; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
            "$daemon_user" >"$session_dir/useradd.log" 2>&1 ||
            getent passwd "$daemon_user" >/dev/null ||
            skip "running as root, and the unprivileged user $daemon_user cannot be created" \
                "($(cat "$session_dir/useradd.log")); $why"
    fi
    runuser -u "$daemon_user" -- true 2>"$session_dir/runuser.log" ||
        skip "running as root, and commands cannot run as $daemon_user" \
            "($(cat "$session_dir/runuser.log")); $why"
}

# give_to_daemon_user PATH...: the daemon's user owns these (when we are root).
give_to_daemon_user() {
    [[ "$(id -u)" == 0 ]] || return 0
    chown -R "$daemon_user" "$@"
}

# session_processes: the processes of the session whose leader is $daemon_sid
# (the daemon started with setsid), with their command names.
session_processes() { ps -o pid=,stat=,comm= -s "$daemon_sid" 2>/dev/null | awk '$2 !~ /^Z/'; }

# session_saver_pids: the glimmora processes of that session.
session_saver_pids() { session_processes | awk '$3 == "glimmora" { print $1 }'; }

# expect_savers_end: every glimmora and glimmora-xscreensaver process of the
# session ends within 5 s.
expect_savers_end() {
    local pid left
    for pid in $(session_saver_pids); do
        wait_end "$pid" 5 || fail "glimmora (pid $pid) still runs: $(session_processes)"
    done
    left="$(session_processes | awk '$3 == "glimmora" || $3 == "glimmora-xscree"')"
    [[ -z "$left" ]] || fail "left running: $left"
}
