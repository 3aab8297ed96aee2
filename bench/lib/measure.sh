# shellcheck shell=bash disable=SC2034  # work and pids are for the scripts
# What the CPU benchmarks share. Source it after setting `root`:
#   work                a private folder (mode 755, so a compositor's user can
#                       read what is copied there), removed at the end
#   pids                processes to end at the end: pids+=("$!")
#   $work/frame-count   counts XDamage updates of a display: frame-count SECONDS
#   cpu_ns PID          the CPU time of a process, all its threads, in ns
#   use_unprivileged_user   sets user, the unprivileged user compositors and
#                       daemons need (GLIMMORA_TEST_USER, default glimmora-e2e;
#                       made when missing), and as_user, the command prefix that
#                       runs as it (empty unless we are root)
#   wait_for PARENT NAME  the pid of NAME once it runs at or below PARENT, within
#                       15 s; otherwise a line (and start_failure_details, when
#                       the script defines it) and exit 1
#   context_switches PID, descendant PID NAME   (tests/e2e/lib/process_tree.sh)
work="$(mktemp -d "/tmp/glimmora-$(basename "$0" .sh).XXXXXX")"
chmod 755 "$work"
pids=()
# shellcheck disable=SC2317  # run by the trap
measure_cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap measure_cleanup EXIT
cc -O2 -o "$work/frame-count" "$root/bench/frame-count.c" -lX11 -lXdamage

cpu_ns() {
    local total=0 t ns
    for t in /proc/"$1"/task/*/schedstat; do
        read -r ns _ <"$t" || true
        total=$((total + ns))
    done
    echo "$total"
}

# shellcheck source=tests/e2e/lib/process_tree.sh
source "$root/tests/e2e/lib/process_tree.sh"

use_unprivileged_user() {
    user="${GLIMMORA_TEST_USER:-glimmora-e2e}"
    as_user=()
    if [[ "$(id -u)" == 0 ]]; then
        getent passwd "$user" >/dev/null ||
            useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
        as_user=(runuser -u "$user" --)
    fi
}

wait_for() {
    local pid
    for _ in $(seq 150); do
        pid="$(descendant "$1" "$2")" && { echo "$pid"; return 0; }
        sleep 0.1
    done
    echo "$(basename "$0" .sh): $2 did not start" >&2
    if declare -F start_failure_details >/dev/null; then start_failure_details >&2; fi
    exit 1
}
