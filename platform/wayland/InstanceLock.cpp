#include "platform/wayland/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

namespace {

// Closes a descriptor at the end of a scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

// Why the runtime folder cannot be trusted with the lock, "" when it can.
// Anyone who can write there could take the lock first and hold it, and a
// saver would then believe another one runs and show nothing.
std::string FolderProblem(int folder, const std::string& name) {
    struct stat info;
    if (fstat(folder, &info) != 0) return name + ": " + std::strerror(errno);
    if (info.st_uid != geteuid()) return name + " belongs to another user";
    if ((info.st_mode & 07777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return name + " has mode " + mode + ", not 0700";
    }
    return "";
}

// Why an open lock file cannot be trusted, "" when it can.
std::string FileProblem(int fd, const std::string& path) {
    struct stat info;
    if (fstat(fd, &info) != 0) return path + ": " + std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return path + " is not a regular file";
    if (info.st_uid != geteuid()) return path + " belongs to another user";
    return "";
}

}  // namespace

InstanceLock::Result InstanceLock::Take(const std::string& path) {
    if (fd_ >= 0) return Result::Taken;
    if (path.empty()) return Unusable("no runtime folder ($XDG_RUNTIME_DIR) to keep it in");
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return Unusable(path + " is not in a folder named by its path");
    const std::string folderName = slash == 0 ? "/" : path.substr(0, slash);
    const std::string fileName = path.substr(slash + 1);

    Descriptor folder{open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0) return Unusable(folderName + ": " + std::strerror(errno));
    std::string problem = FolderProblem(folder.fd, folderName);
    if (!problem.empty()) return Unusable(problem);

    // Opened in the folder just checked, never through a symbolic link, and
    // without waiting on a FIFO.
    Descriptor file{openat(folder.fd, fileName.c_str(),
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                           0600)};
    if (file.fd < 0) {
        return Unusable(path + (errno == ELOOP ? std::string(" is a symbolic link")
                                               : std::string(": ") + std::strerror(errno)));
    }
    problem = FileProblem(file.fd, path);
    if (!problem.empty()) return Unusable(problem);

    if (flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return Result::HeldByOther;
        return Unusable(path + ": " + std::strerror(errno));
    }
    // The holder's process id, for a person looking at the folder.
    char text[32];
    int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
    if (ftruncate(file.fd, 0) == 0 && write(file.fd, text, static_cast<size_t>(length)) < 0) {
        // Only a note; the lock is what counts.
    }
    fd_ = file.fd;
    file.fd = -1;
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
