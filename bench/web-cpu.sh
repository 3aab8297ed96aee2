#!/usr/bin/env bash
# The page's steady-state cost in headless Chromium beside the native X11
# saver's, in one run, screen size by screen size: the native saver
# (`glimmora /s` on Xvfb: the program's CPU and the X server's) and the page
# (every Chromium process: browser, renderer, GPU and the rest), each in % of
# one core once its picture is complete and the palette animating, with the
# updates per second and the resident memory. Headless Chromium has no GPU:
# it rasterises and composites the canvas in software, as Xvfb does the
# native saver's scaling. Then the page in a background tab (another tab in
# front: it should neither tick nor draw), beside the browser with the page
# closed.
#
# Then the page's start (bench/web-start.mjs), served over loopback: the
# time from navigation to its first lit picture in seven first visits (fresh
# contexts of one running browser: an empty cache, no service worker) at
# 1280 x 720, the long tasks (50 ms or more) of its main thread meanwhile,
# and Lighthouse's mobile audit (bench/web/lighthouse.mjs, three runs), with
# the machine's load before and after. With COMPARE_WEB_DIR, another build
# of the page (an earlier one, say) is measured beside this one, in turns.
#
#   bench/web-cpu.sh [WxH ...]      (default 1920x1080)
#   bench/web-cpu.sh --start        the page's start alone
#
# BUILD_DIR and WEB_DIR name the host and the Emscripten build folders
# (default build/ and build-web/, made by ./test or the stages); puppeteer-core
# comes from tests/e2e/web (tools/test-stages/60-web.sh installs it), and
# Lighthouse from bench/web (installed here from its lock file when missing).
# VISITS and RUNS change the number of first visits and of Lighthouse runs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build=${BUILD_DIR:-$root/build}
web=${WEB_DIR:-$root/build-web}
saver="$build/bin/glimmora"
warmup=3    # seconds until the first picture is complete
window=10   # seconds measured
compare=${COMPARE_WEB_DIR:-}
visits=${VISITS:-7}
runs=${RUNS:-3}
start_only=0
sizes=()
for arg in "$@"; do
    if [[ $arg == --start ]]; then
        start_only=1
    elif [[ $arg =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]]; then
        sizes+=("$arg")
    else
        echo "usage: web-cpu.sh [--start] [WxH ...]" >&2; exit 2
    fi
done
((${#sizes[@]})) || sizes=(1920x1080)
((start_only)) && sizes=()
[[ $visits =~ ^[1-9][0-9]*$ && $runs =~ ^[0-9]+$ ]] || { echo "web-cpu: bad VISITS or RUNS" >&2; exit 2; }
((start_only)) || [[ -x "$saver" ]] || { echo "web-cpu: no saver at $saver (build first)" >&2; exit 2; }
for dir in "$web" $compare; do
    [[ -f "$dir/index.wasm" ]] ||
        { echo "web-cpu: no page in $dir (tools/test-stages/60-web.sh)" >&2; exit 2; }
done
[[ -d "$root/tests/e2e/web/node_modules/puppeteer-core" ]] ||
    { echo "web-cpu: no puppeteer-core (tools/test-stages/60-web.sh installs it)" >&2; exit 2; }
lighthouse="$root/bench/web"
if ! cmp -s "$lighthouse/package-lock.json" "$lighthouse/node_modules/.glimmora-installed-lock"; then
    command -v npm >/dev/null || { echo "web-cpu: npm is missing (it comes with nodejs)" >&2; exit 2; }
    (cd "$lighthouse" && npm ci --no-audit --no-fund --loglevel=error) >&2
    cp "$lighthouse/package-lock.json" "$lighthouse/node_modules/.glimmora-installed-lock"
fi

# shellcheck source=bench/lib/measure.sh
source "$root/bench/lib/measure.sh"

# native SIZE: prints "saver% xserver% updates rss_mb"
native() {
    local size="$1" fifo="$work/displayfd"
    rm -f "$fifo"; mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    local xpid=$!
    pids+=("$xpid")
    local display
    read -r -t 15 display < "$fifo" || { echo "web-cpu: Xvfb did not start" >&2; exit 1; }
    DISPLAY=":$display" "$saver" /s >/dev/null 2>&1 &
    local spid=$!
    pids+=("$spid")
    sleep "$warmup"
    kill -0 "$spid" 2>/dev/null || { echo "web-cpu: glimmora /s ended early" >&2; exit 1; }
    local s0 x0 t0 s1 x1 t1
    s0=$(cpu_ns "$spid"); x0=$(cpu_ns "$xpid"); t0=$(date +%s%N)
    sleep "$window"
    s1=$(cpu_ns "$spid"); x1=$(cpu_ns "$xpid"); t1=$(date +%s%N)
    local rate rss
    rate=$(DISPLAY=":$display" "$work/frame-count" 5)
    rss=$(awk '/^VmRSS/ {print $2}' /proc/"$spid"/status)
    kill "$spid" "$xpid" 2>/dev/null || true
    wait "$spid" "$xpid" 2>/dev/null || true
    awk -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) -v r="$rate" -v m="$rss" \
        'BEGIN { printf "%.3f %.3f %s %.1f\n", 100 * s / t, 100 * x / t, r, m / 1024 }'
}

echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
((${#sizes[@]})) &&
    printf "%-10s %-22s %9s %9s %9s %10s %9s\n" size program program server total updates/s "RSS MB"
for size in "${sizes[@]}"; do
    read -r sp sx sr sm < <(native "$size")
    read -r pp pr pm ph phf pi < <(node "$root/bench/web-cpu.mjs" "$web" "${size%x*}" \
        "${size#*x}" "$warmup" "$window")
    awk -v size="$size" -v sp="$sp" -v sx="$sx" -v sr="$sr" -v sm="$sm" \
        -v pp="$pp" -v pr="$pr" -v pm="$pm" -v ph="$ph" -v phf="$phf" -v pi="$pi" 'BEGIN {
        row = "%-10s %-22s %8.2f%% %8.2f%% %8.2f%% %10.2f %9.1f\n"
        printf row, size, "glimmora /s on Xvfb", sp, sx, sp + sx, sr, sm
        printf "%-10s %-22s %8.2f%% %9s %8.2f%% %10.2f %9.1f\n", size, "page, headless Chromium",
            pp, "-", pp, pr, pm
        printf "%-10s page / native saver with its X server: %.1f\n", size, pp / (sp + sx)
        printf "%-10s page in a background tab: %.2f%% (the browser with the page closed: " \
            "%.2f%%), %d frames drawn; goal <= 0.5%%: %s\n", size, ph, pi, phf,
            (ph <= 0.5 ? "met" : "NOT met")
    }'
done
((${#sizes[@]})) && echo "load after the CPU figures: $(cut -d' ' -f1-3 /proc/loadavg)"

# The page's start, this build and the one compared with it in turns.
# shellcheck disable=SC2086  # $compare is one folder or none
node "$root/bench/web-start.mjs" 1280 720 "$visits" "$runs" "$web" $compare > "$work/start.json"
node - "$work/start.json" "$visits" <<'REPORT'
const fs = require('fs');
const [file, visits] = process.argv.slice(2);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[sorted.length >> 1] : NaN;
};
const verdict = (met) => (met ? 'met' : 'NOT met');
for (const line of fs.readFileSync(file, 'utf8').trim().split('\n')) {
  const build = JSON.parse(line);
  console.log(`the page's start, ${build.dir}:`);
  const lit = build.lit.map(Math.round).sort((a, b) => a - b);
  console.log(`  first lit picture, ms from navigation, ${lit.length} of ${visits} first visits ` +
              `at 1280x720: median ${median(lit)} (${lit.join(', ')}); goal < 300 ms: ` +
              verdict(median(lit) < 300));
  const tasks = build.longTasks.map(Math.round);
  console.log(`  long tasks (>= 50 ms) from navigation to 2 s after that picture: ${tasks.length}` +
              (tasks.length ? `, longest ${Math.max(...tasks)} ms` : '') +
              `; goal: none: ${verdict(tasks.length === 0)}`);
  if (!build.lighthouse.length) continue;
  // The run of the median score stands for the build; every run listed.
  const byScore = [...build.lighthouse].sort((a, b) => a[0] - b[0]);
  const [score, tbt, lcp, fcp, tti, si, cls, element] = byScore[byScore.length >> 1];
  console.log(`  Lighthouse (mobile, simulated 4x CPU, slow 4G), median of ${byScore.length} runs: ` +
              `performance ${score.toFixed(2)}, TBT ${tbt} ms, LCP ${lcp} ms (${element}), ` +
              `FCP ${fcp} ms, TTI ${tti} ms, Speed Index ${si} ms, CLS ${cls}`);
  console.log(`    runs (score/TBT/LCP): ` +
              build.lighthouse.map((run) => `${run[0].toFixed(2)}/${run[1]}/${run[2]}`).join(', '));
  console.log(`    goal: performance >= 0.95 with TBT <= 200 ms: ` +
              verdict(score >= 0.95 && tbt <= 200));
}
REPORT
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
((${#sizes[@]})) && echo "(the page's RSS adds up every Chromium process, shared memory counted in each)"
exit 0
