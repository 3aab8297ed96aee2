// One glimmora-idle per session: a lock file in the user's runtime folder,
// named after the session's display, held for the life of the process.
// Where the runtime folder's lock rule does not trust the lock
// (platform/linux_desktop/RuntimeDirLock.h), glimmora-idle does not start:
// without it, two daemons in one session would each start a saver.
#pragma once

#include <string>

namespace glimmora::idle {

// The lock's file for this session's display (WAYLAND_DISPLAY, else DISPLAY).
std::string SessionLockPath();

// Takes the lock: its descriptor, or -1 with one line in error. alreadyRunning
// tells another instance holds it from a failure to make the file.
int TakeSessionLock(const std::string& path, bool& alreadyRunning, std::string& error);

}  // namespace glimmora::idle
