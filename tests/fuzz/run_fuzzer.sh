#!/usr/bin/env bash
# Runs one libFuzzer program for a while on its seed corpus and prints the
# executions and findings. New inputs go to WORK/corpus, crashing or hanging
# inputs to WORK/findings; the seed corpus is only read.
#   run_fuzzer.sh FUZZER SEEDS WORK SECONDS
set -uo pipefail
fuzzer="$1"
seeds="$2"
work="$3"
seconds="$4"
name="$(basename "$fuzzer")"

if [[ ! -x "$fuzzer" ]]; then
    echo "$name: $fuzzer is missing; tools/test-stages/40-fuzz-build.sh builds it"
    exit 1
fi
seeds="$(cd "$seeds" && pwd)"
fuzzer="$(cd "$(dirname "$fuzzer")" && pwd)/$name"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
cd "$work"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
begin=$(date +%s)
"$fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=findings/ corpus "$seeds" >log.txt 2>&1
status=$?
elapsed=$(($(date +%s) - begin))

executions="$(awk '/stat::number_of_executed_units/ {print $2}' log.txt | tail -1)"
rate="$(awk '/stat::average_exec_per_sec/ {print $2}' log.txt | tail -1)"
findings="$(find findings -type f | wc -l)"
inputs="$(find corpus -type f | wc -l)"
echo "$name: ${executions:-0} executions in $elapsed s (${rate:-0}/s), $inputs new inputs, $findings findings"
if [[ $status -ne 0 || $findings -ne 0 ]]; then
    echo "--- last lines of $work/log.txt"
    tail -n 60 log.txt
    find findings -type f -printf "finding: $work/%p\n"
    exit 1
fi
echo "fuzzing passed"
