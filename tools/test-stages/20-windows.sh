#!/usr/bin/env bash
# Cross builds of Glimmora.scr with MinGW-w64: build-win64/ (x86_64, run by the
# Wine tests) and build-win32/ (i686, the 32-bit target; built and inspected).
# shellcheck source=lib/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/stage.sh"
win64="${GLIMMORA_WIN64_DIR:-build-win64}"
win32="${GLIMMORA_WIN32_DIR:-build-win32}"

for target in "x86_64 $win64" "i686 $win32"; do
    read -r arch dir <<<"$target"
    cmake -S . -B "$dir" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release \
        -DGLIMMORA_BUILD_TESTS=OFF -DGLIMMORA_BUILD_TOOLS=OFF >/dev/null
    cmake --build "$dir" -j "$jobs"
    echo "$dir/bin/Glimmora.scr"
done
