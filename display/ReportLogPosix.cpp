// The report's log on Linux. The saver is started by idle daemons in
// whatever folder they stand in, which may be shared with other users: a
// name planted there must not lead the report to overwrite another file, to
// block on a FIFO, or to leave a file that others can write.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "display/ReportLog.h"

namespace {

// Never more than 0644, whatever the umask says.
constexpr mode_t kNewFileMode = 0644;

void NotWritten(const char* name, const char* why) {
    std::fprintf(stderr, "glimmora: %s not written: %s\n", name, why);
}

const char* OpenFailure(int error) {
    switch (error) {
        case ELOOP:
            return "it is a symbolic link";
        case ENXIO:
            return "it is a FIFO or a device without a reader";
        default:
            return std::strerror(error);
    }
}

// Why the open file must be left alone, or null when it is ours to replace.
const char* Unsafe(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    if (info.st_uid != geteuid()) return "it belongs to another user";
    if (info.st_nlink != 1) return "it has other hard links";
    return nullptr;
}

bool WriteAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

void WriteReportLog(const char* name, const char* bytes, size_t size) {
    // No O_TRUNC: the file is emptied only once it is known to be ours.
    // O_NONBLOCK makes a FIFO without a reader fail at once instead of
    // waiting for one.
    const int fd = open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                        kNewFileMode);
    if (fd < 0) {
        NotWritten(name, OpenFailure(errno));
        return;
    }
    struct stat info;
    const char* why = fstat(fd, &info) != 0 ? std::strerror(errno) : Unsafe(info);
    if (why == nullptr && ftruncate(fd, 0) != 0) why = std::strerror(errno);
    if (why == nullptr && !WriteAll(fd, bytes, size)) why = "a write failed";
    close(fd);
    if (why != nullptr) NotWritten(name, why);
}
