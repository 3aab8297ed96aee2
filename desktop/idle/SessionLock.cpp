/*
 * Builds the lock file's path from the session's display and a per-user folder, then takes the
 * lock there and turns each outcome into a descriptor or one line of error. TakeSessionLock gets
 * its folder back out of the path, so the path must hold a slash before the file name. Judging the
 * folder and file, and the locking itself, is left to TakeRuntimeDirLock.
 */
#include "desktop/idle/SessionLock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/linux_desktop/RuntimeDirLock.h"

namespace glimmora::idle {

std::string SessionLockPath() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    // Display names may hold ':' or a whole path.
    const std::string display = linux_desktop::LockFileNamePart(
        (wayland && *wayland) ? wayland : (x11 && *x11) ? x11 : "none");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    // An unset, empty or relative value falls through to /tmp, where the user id keeps users
    // apart: user 1000 gets /tmp/glimmora-idle-1000.
    if (runtime && *runtime == '/') {
        folder = runtime;
    } else {
        folder = "/tmp/glimmora-idle-" + std::to_string(getuid());
    }
    return folder + "/glimmora-idle-" + display + ".lock";
}

int TakeSessionLock(const std::string& path, bool& alreadyRunning, std::string& error) {
    alreadyRunning = false;
    const std::string folder = path.substr(0, path.find_last_of('/'));
    // Without a runtime folder the lock's folder lies in /tmp: made here,
    // private. Where anyone made it first, the lock's rule refuses it.
    if (!folder.empty()) mkdir(folder.c_str(), 0700);
    using linux_desktop::RuntimeDirLock;
    const RuntimeDirLock lock = linux_desktop::TakeRuntimeDirLock(path);
    switch (lock.state) {
        case RuntimeDirLock::State::Taken:
            // Must stay open for as long as the lock is to be held.
            return lock.fd;
        case RuntimeDirLock::State::HeldByOther:
            alreadyRunning = true;
            error = "already running in this session (" + path + ")";
            break;
        case RuntimeDirLock::State::FolderNotTrusted:
            error = "the lock's folder " + folder +
                    " is not this user's own, or others may write in it: " + lock.why;
            break;
        case RuntimeDirLock::State::FileNotTrusted:
            error = "the lock " + lock.why;
            break;
        case RuntimeDirLock::State::CannotOpen:
            error = "cannot open " + lock.why;
            break;
        case RuntimeDirLock::State::CannotLock:
            error = "cannot lock " + lock.why;
            break;
    }
    return -1;
}

}  // namespace glimmora::idle
