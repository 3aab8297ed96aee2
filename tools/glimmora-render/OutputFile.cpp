/*
 * Carries a file from a temporary name to its final one, with the open stream and the temporary
 * path as the state that says what is still to be cleaned up. Open sets both, the caller writes
 * through Stream, and Commit closes the one and renames the other. Discard undoes whatever is
 * left, on each failure after the temporary file exists and in the destructor.
 */
#include "tools/glimmora-render/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string CannotWrite(const std::string& path, int err) {
    return "cannot write '" + path + "': " + std::strerror(err);
}

// The folder part of a path, with its slash ("" for the current folder).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OutputFile::~OutputFile() {
    Discard();
}

// Each half tests and then clears its own field, so a second call, or one after a successful
// Commit, does nothing.
void OutputFile::Discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

bool OutputFile::Open(const std::string& path, std::string* error) {
    Discard();
    path_ = path;
    struct stat existing;
    // A target that does not exist makes stat fail, which is fine here. Without this test a folder
    // would be noticed only by the rename, after all the work.
    if (stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        *error = CannotWrite(path, EISDIR);
        return false;
    }
    // A hidden name in the same folder, so the final rename stays on one file system.
    std::string pattern = FolderOf(path) + "." + NameOf(path) + ".tmp-XXXXXX";
    // mkstemp replaces the six X's in place, so it needs a writable, null-terminated copy. For
    // "out/a.png" the pattern is "out/.a.png.tmp-XXXXXX".
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = CannotWrite(path, errno);
        return false;
    }
    // Recorded at once, so that Discard can remove the file if a later step fails.
    tempPath_ = name.data();
    // mkstemp makes the file private; give it the usual permissions of a new file.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so this puts it back. With a mask of 022 the file
    // gets 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
        // Saved before close and Discard, which may change errno. The descriptor is closed by hand
        // because no stream owns it yet.
        const int err = errno;
        close(fd);
        Discard();
        *error = CannotWrite(path, err);
        return false;
    }
    return true;
}

bool OutputFile::Commit(std::string* error) {
    if (stream_ == nullptr) {
        *error = CannotWrite(path_, EBADF);
        return false;
    }
    // ferror reports writes that failed earlier, fflush those still in the buffer.
    const bool written = std::ferror(stream_) == 0 && std::fflush(stream_) == 0;
    int err = errno;
    // Closed even after a failed write; stream_ is then nulled so that Discard cannot close it
    // twice.
    const bool closed = std::fclose(stream_) == 0;
    if (written && !closed) err = errno;
    stream_ = nullptr;
    if (!written || !closed) {
        Discard();
        *error = CannotWrite(path_, err != 0 ? err : EIO);
        return false;
    }
    if (std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        err = errno;
        Discard();
        *error = CannotWrite(path_, err);
        return false;
    }
    // The temporary name no longer exists, so the destructor must not try to unlink it.
    tempPath_.clear();
    return true;
}
