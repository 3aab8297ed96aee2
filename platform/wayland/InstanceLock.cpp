#include "platform/wayland/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace glimmora::wayland {

namespace {

// A file name from free text: letters, digits, '-', '.', '_' kept, the rest '_'.
std::string FileNamePart(const char* text) {
    std::string part;
    for (const char* c = text; *c != '\0'; ++c) {
        bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                     (*c >= '0' && *c <= '9') || *c == '-' || *c == '.' || *c == '_';
        part += plain ? *c : '_';
    }
    return part;
}

}  // namespace

std::string LockPath(const char* runtimeFolder, const char* socket, const char* className) {
    if (runtimeFolder == nullptr || runtimeFolder[0] != '/') return "";
    std::string session = socket && *socket ? socket : "wayland-0";
    // An absolute socket path names the session as well as a plain name does.
    return std::string(runtimeFolder) + "/glimmora-" + FileNamePart(session.c_str()) + "-" +
           FileNamePart(className ? className : "") + ".lock";
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) close(fd_);
}

InstanceLock::Result InstanceLock::Take(const std::string& path) {
    if (fd_ >= 0) return Result::Taken;
    if (path.empty()) return Result::Unavailable;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::Unavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        bool busy = errno == EWOULDBLOCK;
        close(fd);
        return busy ? Result::HeldByOther : Result::Unavailable;
    }
    // The holder's process id, for a person looking at the folder.
    char text[32];
    int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
    if (ftruncate(fd, 0) == 0 && write(fd, text, static_cast<size_t>(length)) < 0) {
        // Only a note; the lock is what counts.
    }
    fd_ = fd;
    return Result::Taken;
}

}  // namespace glimmora::wayland
