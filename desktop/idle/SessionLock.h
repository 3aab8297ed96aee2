// One glimmora-idle per session: a lock file in the user's runtime folder,
// named after the session's display, held for the life of the process.
// Where the runtime folder's lock rule does not trust the lock
// (platform/linux_desktop/RuntimeDirLock.h), glimmora-idle does not start:
// without it, two daemons in one session would each start a saver.
#pragma once

#include <string>

namespace glimmora::idle {

// A display has many spellings, and each spelling that made a lock of its
// own would let one more daemon run on the same display. The lock is named
// after one spelling per display:
//
// X11, "[host]:N[.S]": the screen S is part of the same server, so it is
// dropped; no host and the host "unix" both name the local server N, ":N".
// Other hosts keep their name (a server elsewhere is not the local one). A
// name that is not of that form is kept as it is.
std::string CanonicalX11Display(const std::string& name);

// Wayland: a socket's name is relative to the runtime folder, so an
// absolute path inside `runtimeFolder` is the same socket as the rest of
// the path. Other names are kept as they are.
std::string CanonicalWaylandDisplay(const std::string& name, const std::string& runtimeFolder);

// The lock's file for this session's display (WAYLAND_DISPLAY, else
// DISPLAY) in the session's runtime folder, XDG_RUNTIME_DIR; "" when that is
// unset, empty or not an absolute path. No other folder is guessed: one
// anybody may make first (in /tmp) would let another user keep
// glimmora-idle from ever starting.
std::string SessionLockPath();

// Takes the lock: its descriptor, or -1 with one line in error. alreadyRunning
// tells another instance holds it from a failure to make the file. An empty
// path (no runtime folder) is refused, the line saying XDG_RUNTIME_DIR is
// needed and what it is now.
int TakeSessionLock(const std::string& path, bool& alreadyRunning, std::string& error);

}  // namespace glimmora::idle
