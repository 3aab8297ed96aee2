# shellcheck shell=bash disable=SC2154  # session.sh's names
# Sourced, after session.sh, by tests that run loginctl against a stand-in
# logind on a system bus of their own (DBUS_SYSTEM_BUS_ADDRESS). loginctl
# refuses to work unless systemd is the init (/run/systemd/system exists),
# which it is not on every test machine; so such a test runs in a mount
# namespace of its own, where a tmpfs over /run/systemd holds that folder and
# nothing else. The machine's /run is never written.
#
#   loginctl_here ARGS...   call first, with the script's own arguments: runs
#                           the script again in that namespace (root only;
#                           skips otherwise) and ends with its status; inside
#                           it, makes /run/systemd/system and returns

loginctl_here() {
    if [[ -z "${GLIMMORA_PRIVATE_MOUNTS:-}" ]]; then
        [[ "$(id -u)" == 0 ]] ||
            skip "loginctl needs /run/systemd/system: made in a private mount namespace, as root only"
        command -v loginctl >/dev/null || skip "no loginctl (Debian package systemd)"
        unshare --mount --propagation private true 2>/dev/null ||
            skip "no private mount namespace here (unshare --mount failed)"
        run_in_private_mounts "$@"
    fi
    if [[ ! -d /run/systemd/system ]]; then
        mount -t tmpfs -o mode=755 glimmora-test /run/systemd 2>"$session_dir/mount.log" ||
            fail "cannot mount a tmpfs over /run/systemd: $(cat "$session_dir/mount.log")"
        mkdir /run/systemd/system
    fi
}
