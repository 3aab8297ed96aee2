#!/usr/bin/env bash
# Runs inside `dbus-run-session`, as the daemon's user, for mate_daemon_test.sh:
# settles MATE's screensaver settings (a keyfile in the private
# XDG_CONFIG_HOME: nothing of the machine changes), starts the daemon and
# stays with it. Leaves in $STATE: bus (the session bus address, for the
# test's mate-screensaver-command), daemon.log, and ready once the daemon
# answers.
set -euo pipefail

printf '%s\n' "$DBUS_SESSION_BUS_ADDRESS" >"$STATE/bus.part"
mv "$STATE/bus.part" "$STATE/bus"

schema=org.mate.screensaver
gsettings set "$schema" mode "'single'"
gsettings set "$schema" themes "['screensavers-glimmora']"
gsettings set "$schema" lock-enabled false
gsettings set "$schema" idle-activation-enabled true
for key in mode themes lock-enabled; do
    echo "$key: $(gsettings get "$schema" "$key")"
done

mate-screensaver --no-daemon --debug >"$STATE/daemon.log" 2>&1 &
daemon=$!
for _ in $(seq 100); do
    if mate-screensaver-command --query >/dev/null 2>&1; then
        touch "$STATE/ready"
        break
    fi
    kill -0 "$daemon" 2>/dev/null || break
    sleep 0.2
done
wait "$daemon"
