# shellcheck shell=bash disable=SC2154  # session_dir is session.sh's
# Sourced, after lib/session.sh, by the hack's tests: the build installed as
# a user or a package installs it.

# install_into BUILD PREFIX [DESTDIR]: cmake --install, quietly unless it fails.
install_into() {
    local build="$1" prefix="$2" destdir="${3:-}"
    DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" >"$session_dir/install.log" 2>&1 ||
        fail "cmake --install failed: $(cat "$session_dir/install.log")"
}
