# shellcheck shell=bash disable=SC2034  # work and pids are for the scripts
# What the CPU benchmarks share. Source it after setting `root`:
#   work                a private folder (mode 755, so a compositor's user can
#                       read what is copied there), removed at the end
#   pids                processes to end at the end: pids+=("$!")
#   $work/frame-count   counts XDamage updates of a display: frame-count SECONDS
#   cpu_ns PID          the CPU time of a process, all its threads, in ns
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
