#!/usr/bin/env bash
# The libFuzzer programs (tests/fuzz/targets), built with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer in build-fuzz/. The host build's tests
# fuzz_NAME run them.
# shellcheck source=lib/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/stage.sh"
dir="${GLIMMORA_FUZZ_DIR:-build-fuzz}"

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -gline-tables-only"
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DGLIMMORA_FUZZ=ON -DGLIMMORA_BUILD_TOOLS=OFF >/dev/null
cmake --build "$dir" -j "$jobs" --target glimmora_fuzzers
