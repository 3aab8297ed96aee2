#!/usr/bin/env bash
# MATE's screensaver daemon runs the installed hack and shows the plasma.
#   mate_daemon_test.sh BUILD_DIR
#
# The daemon runs hacks only from /usr/libexec/xscreensaver (or its own
# folder) and finds themes through XDG_DATA_DIRS. So the test installs for
# /usr into a staging folder (DESTDIR) and lays that over /usr in a private
# mount namespace of its own: the files appear there for this test alone, and
# the machine's /usr is never written. That takes root; the daemon itself runs
# as an unprivileged user, on a session bus of its own, with its settings in a
# private keyfile.
#
# Needs GLIMMORA_SHOTS. Exits 77 when it cannot run here (see SKIP lines).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../lib/session.sh
source "$here/../lib/session.sh"
# shellcheck source=../lib/daemon_user.sh
source "$e2e_lib/daemon_user.sh"
# shellcheck source=install.sh
source "$here/install.sh"
build="$1"

precondition() {
    [[ "$(id -u)" == 0 ]] ||
        skip "needs root for a private mount namespace (the daemon only runs hacks under /usr)"
    local tool
    for tool in mate-screensaver mate-screensaver-command dbus-run-session gsettings unshare \
        mount runuser setsid; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    unshare --mount --propagation private true 2>/dev/null ||
        skip "no private mount namespace here (unshare --mount failed)"
}

# Everything below runs in the private mount namespace: mounts made there
# vanish with its last process.
if [[ -z "${GLIMMORA_PRIVATE_MOUNTS:-}" ]]; then
    precondition
    run_in_private_mounts "$@"
fi

# stage_over_usr: the staged /usr laid over the real one (overlayfs, read
# only). Where overlayfs is missing: a folder with the hack and glimmora
# (the hack looks beside itself first) bound over the hack folder, and the
# theme found through XDG_DATA_DIRS. Sets data_dirs.
stage_over_usr() {
    local stage="$1"
    data_dirs=/usr/share
    if mount -t overlay glimmora-test -o "lowerdir=$stage/usr:/usr" /usr 2>"$session_dir/mount.log"; then
        return 0
    fi
    [[ -d /usr/libexec/xscreensaver ]] ||
        skip "no overlayfs ($(cat "$session_dir/mount.log")) and no /usr/libexec/xscreensaver to bind over"
    local hacks="$session_dir/hacks"
    mkdir "$hacks"
    cp "$stage/usr/libexec/xscreensaver/glimmora-xscreensaver" "$stage/usr/bin/glimmora" "$hacks/"
    mount --bind "$hacks" /usr/libexec/xscreensaver ||
        fail "cannot bind $hacks over /usr/libexec/xscreensaver"
    data_dirs="$stage/usr/share:/usr/share"
}

# mate_command ARGS...: mate-screensaver-command on the test daemon's bus.
mate_command() {
    as_user env -i DBUS_SESSION_BUS_ADDRESS="$(cat "$state/bus")" DISPLAY="$DISPLAY" PATH="$PATH" \
        mate-screensaver-command "$@"
}

logs() {
    echo "session: $(tail -n 15 "$session_dir/session.log" 2>/dev/null)"
    echo "daemon: $(grep -vE '^\s*$' "$state/daemon.log" 2>/dev/null | tail -n 25)"
}

ensure_daemon_user "the daemon does not start hacks as root"
stage="$session_dir/stage"
install_into "$build" /usr "$stage"
chmod -R a+rX "$stage"
stage_over_usr "$stage"
[[ -x /usr/libexec/xscreensaver/glimmora-xscreensaver ]] ||
    fail "the staged hack does not appear under /usr/libexec/xscreensaver"

start_screen 800x600
state="$session_dir/state"
home="$session_dir/home"
mkdir -p "$state" "$home/.config"
give_to_daemon_user "$state" "$home"

setsid runuser -u "$daemon_user" -- env -i HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_DIRS="$data_dirs" XDG_CONFIG_DIRS=/etc/xdg XDG_CURRENT_DESKTOP=MATE \
    GSETTINGS_BACKEND=keyfile NO_AT_BRIDGE=1 DISPLAY="$DISPLAY" PATH="$PATH" STATE="$state" \
    dbus-run-session -- "$here/mate_session.sh" >"$session_dir/session.log" 2>&1 </dev/null &
daemon_sid=$!
on_exit "ps -o pid= -s $daemon_sid | xargs -r kill -9"
on_exit "sleep 0.5"
on_exit "ps -o pid= -s $daemon_sid | xargs -r kill"

for _ in $(seq 300); do
    [[ -e "$state/ready" ]] && break
    alive "$daemon_sid" || fail "the daemon's session ended: $(logs)"
    sleep 0.1
done
[[ -e "$state/ready" ]] || fail "mate-screensaver did not answer within 30 s: $(logs)"

mate_command --activate >"$session_dir/activate.log" 2>&1 ||
    fail "mate-screensaver-command --activate: $(cat "$session_dir/activate.log"); $(logs)"
wait_plasma mate_activated 20 ||
    fail "after --activate the screen shows $colours colours (see $shot); $(logs)"
savers="$(session_saver_pids | tr '\n' ' ')"
[[ -n "$savers" ]] || fail "no glimmora process under the daemon: $(session_processes)"
grep -q "glimmora-xscreensaver --root" "$state/daemon.log" ||
    fail "the daemon's log does not show our hack's command: $(logs)"
echo "ok: --activate: the screen shows $colours colours ($shot); glimmora runs as pid $savers"

mate_command --deactivate >"$session_dir/deactivate.log" 2>&1 ||
    fail "mate-screensaver-command --deactivate: $(cat "$session_dir/deactivate.log"); $(logs)"
expect_savers_end
echo "ok: --deactivate ended the hack; no glimmora process is left"
