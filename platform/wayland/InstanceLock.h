// One saver per Wayland session. X11 finds a running saver by its window;
// Wayland has no list of other programs' windows, so the saver holds a lock
// instead: a file in $XDG_RUNTIME_DIR (private to the user) named after the
// compositor's socket and the window class, locked with flock() for as long
// as the process lives. The kernel drops the lock when the process ends, so
// a saver that crashed leaves nothing stale behind.
// A lock that another user could hold would keep the saver from showing, so
// it is used only where the runtime folder's lock rule trusts it
// (platform/linux_desktop/RuntimeDirLock.h); otherwise the saver runs
// without it, and says so.
#pragma once

#include <string>

namespace glimmora::wayland {

// Where the lock of a window class lives for the session of `socket`
// (WAYLAND_DISPLAY: a name in the runtime folder, or an absolute path); ""
// when there is no runtime folder to put it in.
std::string LockPath(const char* runtimeFolder, const char* socket, const char* className);

class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result {
        Taken,        // ours now (or already was)
        HeldByOther,  // another process holds it
        Unavailable,  // no folder, an untrusted one, or no locks there: nothing to go by
    };
    // Takes the lock at `path` without waiting, and keeps it until
    // destruction. When it is Unavailable, one line on standard error says
    // why (once per lock).
    Result Take(const std::string& path);
    bool Held() const { return fd_ >= 0; }

  private:
    Result Unusable(const std::string& why);

    int fd_ = -1;
    bool warned_ = false;
};

}  // namespace glimmora::wayland
