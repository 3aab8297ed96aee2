// One glimmora-idle per session: a lock file in the user's runtime folder,
// named after the session's display, held for the life of the process.
#pragma once

#include <string>

namespace glimmora::idle {

// The lock's file for this session's display (WAYLAND_DISPLAY, else DISPLAY).
std::string SessionLockPath();

// Takes the lock: its descriptor, or -1 with one line in error. alreadyRunning
// tells another instance holds it from a failure to make the file.
int TakeSessionLock(const std::string& path, bool& alreadyRunning, std::string& error);

}  // namespace glimmora::idle
