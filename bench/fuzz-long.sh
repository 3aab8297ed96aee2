#!/usr/bin/env bash
# Long fuzzing runs: each libFuzzer program (built by
# tools/test-stages/40-fuzz-build.sh into build-fuzz/) for as long as asked,
# one after the other, each on a copy of its seed corpus. Prints executions
# and findings per target; exits non-zero when anything was found.
#
#   bench/fuzz-long.sh [SECONDS] [TARGET...]
#     SECONDS  per target (default 600)
#     TARGET   parse_window_handle evaluate_pattern saver_wnd_proc saver_startup render_arguments idle_time screensaver_calls (default: all)
# GLIMMORA_FUZZ_DIR picks the fuzz build folder (default: build-fuzz);
# the work folders (new inputs, findings, logs) go to GLIMMORA_FUZZ_WORK
# (default: build-fuzz/long).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(parse_window_handle evaluate_pattern saver_wnd_proc saver_startup render_arguments idle_time screensaver_calls)
fi
fuzz_dir="${GLIMMORA_FUZZ_DIR:-$root/build-fuzz}"
work="${GLIMMORA_FUZZ_WORK:-$fuzz_dir/long}"

if [[ ! -f "$fuzz_dir/build.ninja" ]]; then
    GLIMMORA_FUZZ_DIR="$fuzz_dir" "$root/tools/test-stages/40-fuzz-build.sh"
else
    cmake --build "$fuzz_dir" --target glimmora_fuzzers >/dev/null
fi

failed=0
for target in "${targets[@]}"; do
    if ! "$root/tests/fuzz/run_fuzzer.sh" "$fuzz_dir/tests/fuzz_$target" \
        "$root/tests/fuzz/corpus/$target" "$work/$target" "$seconds" | grep -v '^fuzzing passed$'; then
        failed=1
    fi
done
exit "$failed"
