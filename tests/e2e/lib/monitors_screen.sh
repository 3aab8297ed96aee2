# shellcheck shell=bash disable=SC2034,SC2154  # session.sh's variables
# Sourced, after session.sh, by the end-to-end tests that need several
# monitors: a real X server (Xorg with the dummy video driver) whose RandR
# outputs the test switches on, off and moves, as on a desktop with several
# screens. Xvfb cannot do this: its Xinerama stacks every screen at the same
# origin. Xorg needs root here; where it cannot run, the test is skipped.

# monitors_screen_usable: true when Xorg, its dummy driver and xrandr are here
# and we are root.
monitors_screen_usable() {
    [[ $(id -u) -eq 0 ]] || return 1
    command -v Xorg >/dev/null 2>&1 || return 1
    command -v xrandr >/dev/null 2>&1 || return 1
    local driver
    for driver in /usr/lib/xorg/modules/drivers/dummy_drv.so \
        /usr/lib/*/xorg/modules/drivers/dummy_drv.so; do
        [[ -e "$driver" ]] && return 0
    done
    return 1
}

# need_monitors_screen: skips the test where monitors_screen_usable is false.
need_monitors_screen() {
    monitors_screen_usable ||
        skip "no X server with several monitors here (needs root, Xorg and its dummy video driver)"
}

# start_monitors SIZE...: starts Xorg with the dummy driver on a free display
# (-displayfd), waits until it answers and exports DISPLAY; then lays out
# monitors of these sizes side by side (set_monitors), the first primary.
# Skips where no such server can run. The frame buffer may grow to
# 4096 x 2048 (room for two 1920 x 1080 monitors or one 3840 x 2160). Xorg's
# pid is in screen_pid; it ends at the end, or with stop_screen.
start_monitors() {
    need_monitors_screen
    local dir="$session_dir"
    cat >"$dir/xorg.conf" <<'CONF'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoAddGPU" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 4096 2048
    EndSubSection
EndSection
CONF
    Xorg -displayfd 3 -noreset -nolisten tcp -config "$dir/xorg.conf" \
        -logfile "$dir/xorg.log" 3>"$dir/display" >"$dir/xorg.out" 2>&1 &
    screen_pid=$!
    on_exit stop_screen
    await_display "$dir" Xorg "$dir/xorg.log" 15 || fail "Xorg with the dummy driver did not start"
    # It starts with one monitor, DUMMY0 at 1024 x 768; then the layout.
    set_monitors 1024x768 || fail "Xorg with the dummy driver has no 1024x768 monitor"
    set_monitors "$@" || fail "the monitors $* could not be laid out"
    # A full query makes the server look at its outputs again; before that,
    # Wine may list only the first monitor.
    xrandr >/dev/null
}

# ensure_mode OUTPUT WxH: gives OUTPUT a mode of that size (made when the
# server has none of that name).
ensure_mode() {
    local output="$1" size="$2" width height name timings
    width="${size%x*}"
    height="${size#*x}"
    if ! xrandr | awk '/^[^ ]/ {out=$1} out=="'"$output"'" && $1=="'"$size"'" {found=1} END {exit !found}'; then
        if ! xrandr | grep -qE "^ +$size "; then
            # Not known to the server at all: make it, 60 Hz with reduced
            # blanking (any timing inside the dummy monitor's ranges will do).
            local clock
            clock="$(awk -v w="$width" -v h="$height" 'BEGIN {printf "%.2f", (w + 160) * (h + 35) * 60 / 1e6}')"
            timings="$clock $width $((width + 48)) $((width + 80)) $((width + 160))"
            timings+=" $height $((height + 3)) $((height + 8)) $((height + 35)) +hsync -vsync"
            name="$size"
            # shellcheck disable=SC2086
            xrandr --newmode "$name" $timings 2>/dev/null || true
        fi
        xrandr --addmode "$output" "$size" 2>/dev/null || true
    fi
}

# set_monitors SIZE [SIZE...]: monitors DUMMY0, DUMMY1, ... side by side from
# the left, each of its SIZE (WxH), DUMMY0 primary; every other output off; the
# screen exactly as large as the row of monitors.
set_monitors() {
    local index=0 x=0 height=0 size width h output
    local args=()
    for size in "$@"; do
        output="DUMMY$index"
        width="${size%x*}"
        h="${size#*x}"
        ensure_mode "$output" "$size"
        args+=(--output "$output" --mode "$size" --pos "${x}x0")
        [[ $index -eq 0 ]] && args+=(--primary)
        x=$((x + width))
        ((h > height)) && height=$h
        index=$((index + 1))
    done
    # Outputs beyond the list go dark.
    while read -r output; do
        local n="${output#DUMMY}"
        ((n >= index)) && args+=(--output "$output" --off)
    done < <(xrandr | awk '/^DUMMY[0-9]+ connected/ {print $1}')
    # Grow first so every monitor fits, then shrink to the row of monitors.
    xrandr --fb 4096x2048 >/dev/null 2>&1 || true
    xrandr "${args[@]}" || {
        echo "xrandr could not set monitors $*" >&2
        return 1
    }
    xrandr --fb "${x}x${height}" || {
        echo "xrandr could not size the screen to ${x}x${height}" >&2
        return 1
    }
}

# monitor_list: the monitors as RandR lists them, one "WxH+X+Y" a line.
monitor_list() {
    xrandr --listmonitors | awk 'NR > 1 {print $3}' | sed -E 's#/[0-9]+##g'
}
