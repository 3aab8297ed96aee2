#!/usr/bin/env bash
# The unit tests built with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/, leak checking on, and run. Any sanitizer report fails the stage:
# every report aborts its test, and ctest then exits non-zero.
# shellcheck source=lib/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/stage.sh"
dir="${GLIMMORA_ASAN_DIR:-build-asan}"

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# The instrumentation makes g++ see uninitialised values in the standard
# library's own code (std::regex, std::function) where there are none; the
# host build checks that warning.
quiet="-Wno-maybe-uninitialized"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$sanitize $quiet" -DCMAKE_CXX_FLAGS="$sanitize $quiet" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build "$dir" -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="report_objects=1:suppressions=$root/tools/lsan-suppressions.txt"

# The unit tests are the GoogleTest cases, named Suite.Case, and the replays of
# the fuzzers' seed corpora; the end-to-end, fuzzing and soak tests run in the
# host build.
cd "$dir"
ctest -j "$jobs" -R '[.]|^fuzz_corpus_' --output-on-failure --timeout 900
