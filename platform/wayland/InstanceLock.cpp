#include "platform/wayland/InstanceLock.h"

#include <unistd.h>

#include <cstdio>

#include "platform/linux_desktop/RuntimeDirLock.h"

namespace glimmora::wayland {

std::string LockPath(const char* runtimeFolder, const char* socket, const char* className) {
    if (runtimeFolder == nullptr || runtimeFolder[0] != '/') return "";
    std::string session = socket && *socket ? socket : "wayland-0";
    // An absolute socket path names the session as well as a plain name does.
    return std::string(runtimeFolder) + "/glimmora-" + linux_desktop::LockFileNamePart(session) +
           "-" + linux_desktop::LockFileNamePart(className ? className : "") + ".lock";
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) close(fd_);
}

InstanceLock::Result InstanceLock::Take(const std::string& path) {
    if (fd_ >= 0) return Result::Taken;
    if (path.empty()) return Unusable("no runtime folder ($XDG_RUNTIME_DIR) to keep it in");
    using linux_desktop::RuntimeDirLock;
    const RuntimeDirLock lock = linux_desktop::TakeRuntimeDirLock(path);
    if (lock.state == RuntimeDirLock::State::HeldByOther) return Result::HeldByOther;
    // A lock that cannot be trusted or taken tells nothing: the saver runs.
    if (lock.state != RuntimeDirLock::State::Taken) return Unusable(lock.why);
    // The holder's process id, for a person looking at the folder.
    char text[32];
    int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
    if (ftruncate(lock.fd, 0) == 0 && write(lock.fd, text, static_cast<size_t>(length)) < 0) {
        // Only a note; the lock is what counts.
    }
    fd_ = lock.fd;
    return Result::Taken;
}

InstanceLock::Result InstanceLock::Unusable(const std::string& why) {
    if (!warned_) {
        std::fprintf(stderr, "glimmora: running without the one-saver lock: %s\n", why.c_str());
        warned_ = true;
    }
    return Result::Unavailable;
}

}  // namespace glimmora::wayland
