#!/usr/bin/env bash
# The saver's row evaluator against the plain per-pixel evaluation it
# replaced. Each round runs `glimmora-render time`, which renders every
# pattern's whole 640 x 480 field both ways, alternately, on one thread; the
# script prints both means and their ratio per round, the median ratio, and
# the slowest five patterns of the row evaluator (each at its best round).
#
#   bench/render-speed.sh [ROUNDS]      (default 5)
#
# BUILD_DIR names the build folder (default: build/ at the root); the tool is
# built there first if it is missing or out of date.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
rounds=${1:-5}
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
    echo "render-speed: ROUNDS must be a positive whole number, not '$rounds'" >&2
    exit 2
fi
if [[ ! -f $build/CMakeCache.txt ]]; then
    echo "render-speed: no build in $build (run ./test, or set BUILD_DIR)" >&2
    exit 2
fi
per_pattern=$(mktemp)
build_log=$(mktemp)
trap 'rm -f "$per_pattern" "$build_log"' EXIT

if ! cmake --build "$build" --target glimmora-render -j 2 >"$build_log" 2>&1; then
    cat "$build_log" >&2
    echo "render-speed: building glimmora-render failed" >&2
    exit 1
fi
tool=$build/bin/glimmora-render

ratios=()
for ((round = 1; round <= rounds; ++round)); do
    out=$("$tool" time --repeat 3)
    rows=$(awk '/^mean:/ {print $2}' <<<"$out")
    plain=$(awk '/^plain mean:/ {print $3}' <<<"$out")
    ratio=$(awk '/^ratio:/ {print $2}' <<<"$out")
    ratios+=("$ratio")
    printf 'round %d: rows %s ns/pixel, plain %s ns/pixel, ratio %s\n' "$round" "$rows" "$plain" "$ratio"
    awk '/^pattern / {sub(":", "", $2); print $2, $3}' <<<"$out" >>"$per_pattern"
done

median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}')
echo "median ratio over $rounds rounds: $median"
echo "slowest patterns (row evaluator, best round):"
awk '{if (!($1 in best) || $2 < best[$1]) best[$1] = $2} END {for (p in best) print best[p], p}' "$per_pattern" |
    sort -gr | head -5 | awk '{printf "  pattern %s: %.2f ns/pixel\n", $2, $1}'
