# shellcheck shell=bash disable=SC2154  # e2e_lib is session.sh's
# Sourced, after session.sh, by the tests that run Windows programs under
# Wine (the Wine suite, the Windows setup program's test): a Wine prefix, an
# X server and a wineserver of the test's own, both ended with the session,
# and keys for Wine's windows.

# shellcheck source=monitors_screen.sh
source "$e2e_lib/monitors_screen.sh"

# prepare_wine_prefix PREFIX: makes a 64-bit Wine prefix there, once; a
# prefix whose making did not complete is made again. False when Wine fails.
# shellcheck disable=SC2030  # Wine's settings for the making alone
prepare_wine_prefix() (
    prefix="$1"
    ready="$prefix/.glimmora-ready"
    [[ -e "$ready" ]] && exit 0
    rm -rf "$prefix" && mkdir -p "$(dirname "$prefix")" || exit 1
    export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY WAYLAND_DISPLAY
    wineboot --init >/dev/null 2>&1 || exit 1
    wineserver -w || exit 1
    touch "$ready"
)

# use_wine_prefix PREFIX: Wine runs in that prefix, quietly, without asking
# to install Mono or Gecko.
# shellcheck disable=SC2031  # not the ones prepare_wine_prefix set for itself
use_wine_prefix() {
    export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# wine_screen [SIZE...]: the test's X server: a 640 x 480 virtual screen
# (there Wine's 640 x 480 x 8 display mode succeeds), or monitors of these
# sizes side by side (start_monitors; skipped where Xorg cannot run). At the
# end the wineserver goes first, then the X server.
# shellcheck disable=SC2120  # the sizes are optional
wine_screen() {
    if (($# == 0)); then
        start_screen 640x480
    else
        start_monitors "$@"
    fi
    on_exit stop_wineserver
}

# stop_wineserver: ends every Wine process of the prefix and waits for them.
stop_wineserver() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
}

# press_key WINDOW KEY: without a window manager Wine only gets keys for a
# window that has the focus.
press_key() {
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.2
    xdotool key "$2"
}

# key_after_grace WINDOW PID SHOWN: once the grace has passed (200 messages,
# about 6 seconds of 30 ms ticks after SHOWN, a value of $SECONDS), presses a
# key in WINDOW as end_after_grace gives input, until the saver PID ends. Sets
# exit_status as wait_end does, and presses to the number of presses.
key_after_grace() {
    local window="$1" saver="$2" shown="$3"
    while ((SECONDS - shown < 7)); do sleep 0.2; done
    end_after_grace "$saver" press_key "$window" space || true
    presses=$inputs
}
