#!/usr/bin/env bash
# The row evaluator in WebAssembly beside the native build, in one run: each
# round renders every pattern's whole 640 x 480 field on one thread with
# row_speed, natively (the best path this processor has, and SSE2) and under
# Node (the page's build: four lanes, two vectors of WebAssembly SIMD), and
# prints ns/pixel of each; then the medians and the ratio of WebAssembly to
# the native best. Goal: at most 1.5 x native.
#
#   bench/web-speed.sh [ROUNDS]      (default 5)
#
# BUILD_DIR and WEB_DIR name the host and the Emscripten build folders
# (default build/ and build-web/ at the root, made by ./test or
# tools/test-stages/60-web.sh); row_speed is built in both first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
web=${WEB_DIR:-$root/build-web}
rounds=${1:-5}
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
    echo "web-speed: ROUNDS must be a positive whole number, not '$rounds'" >&2
    exit 2
fi
for dir in "$build" "$web"; do
    if [[ ! -f $dir/CMakeCache.txt ]]; then
        echo "web-speed: no build in $dir (run ./test, or tools/test-stages/60-web.sh)" >&2
        exit 2
    fi
done
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
if ! cmake --build "$build" --target row_speed -j 2 >"$log" 2>&1 ||
    ! cmake --build "$web" --target glimmora_row_speed -j 2 >>"$log" 2>&1; then
    cat "$log" >&2
    echo "web-speed: building row_speed failed" >&2
    exit 1
fi

# Emscripten 3.1.6's loader takes Node's fetch for a browser's and cannot
# load the .wasm with it: Node runs without its fetch.
wasm_row_speed() { node --no-experimental-fetch "$web/bench/row_speed.js" "$@"; }
per_pixel() { awk '/^ns\/pixel/ {print $2}'; }

native=() sse2=() wasm=()
best_path=$("$build/bin/row_speed" --rounds 1 | awk '/^path/ {print $2}')
echo "native best path: $best_path; WebAssembly: $(wasm_row_speed --rounds 1 | awk '/^path/ {print $2}')"
printf '%-6s %14s %14s %14s %8s\n' round "native $best_path" "native sse2" webassembly ratio
for ((round = 1; round <= rounds; ++round)); do
    n=$("$build/bin/row_speed" | per_pixel)
    s=$("$build/bin/row_speed" --path sse2 | per_pixel)
    w=$(wasm_row_speed | per_pixel)
    native+=("$n") sse2+=("$s") wasm+=("$w")
    awk -v r="$round" -v n="$n" -v s="$s" -v w="$w" \
        'BEGIN { printf "%-6s %14.3f %14.3f %14.3f %8.2f\n", r, n, s, w, w / n }'
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
n=$(median "${native[@]}") s=$(median "${sse2[@]}") w=$(median "${wasm[@]}")
awk -v n="$n" -v s="$s" -v w="$w" -v p="$best_path" 'BEGIN {
    printf "median ns/pixel: native %s %.3f, native sse2 %.3f, WebAssembly %.3f\n", p, n, s, w
    printf "WebAssembly / native %s: %.2f; / native sse2: %.2f; goal (<= 1.5 x native): %s\n",
        p, w / n, w / s, (w <= 1.5 * n ? "met" : "NOT met")
    exit !(w <= 1.5 * n)
}'
