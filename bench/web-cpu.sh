#!/usr/bin/env bash
# The page's steady-state cost in headless Chromium beside the native X11
# saver's, in one run, screen size by screen size: the native saver
# (`glimmora /s` on Xvfb: the program's CPU and the X server's) and the page
# (every Chromium process: browser, renderer, GPU and the rest), each in % of
# one core once its picture is complete and the palette animating, with the
# updates per second and the resident memory. Headless Chromium has no GPU:
# it rasterises and composites the canvas in software, as Xvfb does the
# native saver's scaling.
#
# Then the page in a background tab (another tab in front: it should neither
# tick nor draw), beside the browser with the page closed, and the time from
# navigation to the page's first lit picture (served over loopback): in the
# freshly started browser, and as first visits (an empty cache) in the
# running browser.
#
#   bench/web-cpu.sh [WxH ...]      (default 1920x1080)
#
# BUILD_DIR and WEB_DIR name the host and the Emscripten build folders
# (default build/ and build-web/, made by ./test or the stages); puppeteer-core
# comes from tests/e2e/web (tools/test-stages/60-web.sh installs it).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build=${BUILD_DIR:-$root/build}
web=${WEB_DIR:-$root/build-web}
saver="$build/bin/glimmora"
warmup=3    # seconds until the first picture is complete
window=10   # seconds measured
sizes=("$@")
((${#sizes[@]})) || sizes=(1920x1080)
for size in "${sizes[@]}"; do
    [[ $size =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || { echo "usage: web-cpu.sh [WxH ...]" >&2; exit 2; }
done
[[ -x "$saver" ]] || { echo "web-cpu: no saver at $saver (build first)" >&2; exit 2; }
[[ -f "$web/index.wasm" ]] || { echo "web-cpu: no page in $web (tools/test-stages/60-web.sh)" >&2; exit 2; }
[[ -d "$root/tests/e2e/web/node_modules/puppeteer-core" ]] ||
    { echo "web-cpu: no puppeteer-core (tools/test-stages/60-web.sh installs it)" >&2; exit 2; }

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
printf "%-10s %-22s %9s %9s %9s %10s %9s\n" size program program server total updates/s "RSS MB"
for size in "${sizes[@]}"; do
    read -r sp sx sr sm < <(native "$size")
    read -r pp pr pm ph phf pi pfl pvl pvm pvh < <(node "$root/bench/web-cpu.mjs" "$web" "${size%x*}" \
        "${size#*x}" "$warmup" "$window")
    awk -v size="$size" -v sp="$sp" -v sx="$sx" -v sr="$sr" -v sm="$sm" \
        -v pp="$pp" -v pr="$pr" -v pm="$pm" -v ph="$ph" -v phf="$phf" -v pi="$pi" \
        -v pfl="$pfl" -v pvl="$pvl" -v pvm="$pvm" -v pvh="$pvh" 'BEGIN {
        row = "%-10s %-22s %8.2f%% %8.2f%% %8.2f%% %10.2f %9.1f\n"
        printf row, size, "glimmora /s on Xvfb", sp, sx, sp + sx, sr, sm
        printf "%-10s %-22s %8.2f%% %9s %8.2f%% %10.2f %9.1f\n", size, "page, headless Chromium",
            pp, "-", pp, pr, pm
        printf "%-10s page / native saver with its X server: %.1f\n", size, pp / (sp + sx)
        printf "%-10s page in a background tab: %.2f%% (the browser with the page closed: " \
            "%.2f%%), %d frames drawn; goal <= 0.5%%: %s\n", size, ph, pi, phf,
            (ph <= 0.5 ? "met" : "NOT met")
        printf "%-10s first lit picture, ms from navigation: %s in the freshly started browser; " \
            "first visits in the running browser: median %s (%s to %s); goal < 300 ms: %s\n",
            size, pfl, pvm, pvl, pvh, (pvm != "none" && pvm + 0 < 300 ? "met" : "NOT met")
    }'
done
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "(the page's RSS adds up every Chromium process, shared memory counted in each)"
