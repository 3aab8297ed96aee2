#include "desktop/idle/SessionLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace glimmora::idle {

std::string SessionLockPath() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    std::string display = (wayland && *wayland) ? wayland : (x11 && *x11) ? x11 : "none";
    // Display names may hold ':' or a whole path; the file name keeps to a
    // small safe set of characters.
    for (char& c : display) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!safe) c = '_';
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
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
    if (!folder.empty()) mkdir(folder.c_str(), 0700);
    // Without a runtime folder the lock's folder lies in /tmp, where anyone
    // could have made it first: only a folder of our own that no one else
    // may write in will do.
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 022) != 0) {
        error = "the lock's folder " + folder + " is not this user's own, or others may write in it";
        return -1;
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        close(fd);
        if (why == EWOULDBLOCK) {
            alreadyRunning = true;
            error = "already running in this session (" + path + ")";
        } else {
            error = "cannot lock " + path + ": " + std::strerror(why);
        }
        return -1;
    }
    return fd;
}

}  // namespace glimmora::idle
