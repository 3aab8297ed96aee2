#!/usr/bin/env bash
# The long soak: the full-screen saver on the headless platform for 1,000,000
# timer ticks (about 8 hours of saver time, the clock driven), every invariant
# of the engine checked after every tick. Prints ticks per second of wall time
# and the resident memory after the warm-up and at the end.
#
#   bench/soak.sh [TICKS] [SEED]        (defaults: 1000000, 1)
# GLIMMORA_BUILD_DIR picks the build folder (default: build).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GLIMMORA_BUILD_DIR:-$root/build}"
ticks="${1:-1000000}"
seed="${2:-1}"

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target glimmora_soak >/dev/null
exec "$build/tests/glimmora_soak" --ticks "$ticks" --seed "$seed"
