#include "platform/linux_desktop/RuntimeDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace glimmora::linux_desktop {

namespace {

using State = RuntimeDirLock::State;

// Closes a descriptor at the end of a scope unless it was let go.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
    int Release() {
        const int kept = fd;
        fd = -1;
        return kept;
    }
};

RuntimeDirLock Refused(State state, std::string why) {
    return {state, -1, std::move(why)};
}

// What an open() of `name` that failed says, in words. A link refused as a
// folder fails as "not a directory", so the name itself is looked at.
std::string OpenFailure(const std::string& name, int error) {
    struct stat info;
    const bool link = error == ELOOP || (error == ENOTDIR && lstat(name.c_str(), &info) == 0 &&
                                         S_ISLNK(info.st_mode));
    if (link) return name + " is a symbolic link";
    return name + ": " + std::strerror(error);
}

// Why the folder cannot be trusted with the lock, "" when it can.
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

// Why the open lock file cannot be trusted, "" when it can.
std::string FileProblem(int fd, const std::string& path) {
    struct stat info;
    if (fstat(fd, &info) != 0) return path + ": " + std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return path + " is not a regular file";
    if (info.st_uid != geteuid()) return path + " belongs to another user";
    return "";
}

}  // namespace

std::string LockFileNamePart(const std::string& text) {
    std::string part = text;
    for (char& c : part) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (!plain) c = '_';
    }
    return part;
}

RuntimeDirLock TakeRuntimeDirLock(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return Refused(State::FolderNotTrusted, path + " is not in a folder named by its path");
    }
    const std::string folderName = slash == 0 ? "/" : path.substr(0, slash);
    const std::string fileName = path.substr(slash + 1);

    // The folder itself is not followed either: a link planted where the
    // folder should be could point anywhere of ours.
    Descriptor folder{open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (folder.fd < 0) return Refused(State::FolderNotTrusted, OpenFailure(folderName, errno));
    std::string problem = FolderProblem(folder.fd, folderName);
    if (!problem.empty()) return Refused(State::FolderNotTrusted, problem);

    // Opened in the folder just checked, so nothing can swap the folder in
    // between; O_NONBLOCK so that a FIFO there cannot hang the program.
    Descriptor file{openat(folder.fd, fileName.c_str(),
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                           0600)};
    if (file.fd < 0) {
        const int error = errno;
        if (error == ELOOP) return Refused(State::FileNotTrusted, OpenFailure(path, error));
        return Refused(State::CannotOpen, OpenFailure(path, error));
    }
    problem = FileProblem(file.fd, path);
    if (!problem.empty()) return Refused(State::FileNotTrusted, problem);

    if (flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return {State::HeldByOther, -1, ""};
        return Refused(State::CannotLock, path + ": " + std::strerror(errno));
    }
    return {State::Taken, file.Release(), ""};
}

}  // namespace glimmora::linux_desktop
