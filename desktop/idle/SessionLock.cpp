/*
 * Builds the lock's path from the environment, then tries the lock and turns the outcome into a
 * descriptor or one line for a person. SessionLockPath puts the display's name through
 * CanonicalWaylandDisplay or CanonicalX11Display, so that two spellings meet in one file name. Its
 * result goes to TakeSessionLock, which answers an empty path before any lock is tried. No state
 * is kept between calls; the environment is read afresh.
 */
#include "desktop/idle/SessionLock.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/linux_desktop/RuntimeDirLock.h"

namespace glimmora::idle {

namespace {

// Empty text is no number, so CanonicalX11Display leaves ":" and ":0." as they stand.
bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Runs of '/' as one, and no '/' at the end (but for "/" itself): the
// spellings of one path the kernel takes alike.
std::string PlainPath(const std::string& path) {
    std::string plain;
    for (char c : path) {
        if (c == '/' && !plain.empty() && plain.back() == '/') continue;
        plain += c;
    }
    while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
    return plain;
}

// The runtime folder's value for a person to read: quoted, with control
// bytes as \xNN so the line stays one line.
std::string Shown(const char* value) {
    static const char digits[] = "0123456789abcdef";
    std::string shown = "\"";
    // The length is tested before each byte and an escape adds four, so the text stops at 203
    // characters at most, 204 with the closing quote.
    for (const char* p = value; *p != '\0' && shown.size() < 200; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        // Quote and backslash are escaped too, so that the value cannot seem to end early. A
        // newline (0x0A) gives \x0a.
        if (byte < 0x20 || byte == 0x7F || byte == '"' || byte == '\\') {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 0xF];
        } else {
            shown += *p;
        }
    }
    return shown + "\"";
}

// Meant for the case where SessionLockPath gave "": the last wording takes it that a value which
// is set does not start with '/'.
std::string NoRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string now = runtime == nullptr ? "it is not set"
                            : *runtime == '\0'
                                ? "it is empty"
                                : "it is " + Shown(runtime) + ", not an absolute path";
    return "needs XDG_RUNTIME_DIR, the session's runtime folder (an absolute path such as "
           "/run/user/" +
           std::to_string(getuid()) + "), for its lock; " + now;
}

}  // namespace

std::string CanonicalX11Display(const std::string& name) {
    // The last colon, since a host may hold colons itself: "::1:0" is host "::1" and number 0.
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos) return name;
    const std::string host = name.substr(0, colon);
    const std::string after = name.substr(colon + 1);
    const size_t dot = after.find('.');
    std::string number = after.substr(0, dot);
    if (!AllDigits(number)) return name;
    if (dot != std::string::npos && !AllDigits(after.substr(dot + 1))) return name;
    // The server's number as a number: ":073" is display 73.
    const size_t nonZero = number.find_first_not_of('0');
    number = nonZero == std::string::npos ? "0" : number.substr(nonZero);
    // Traced: "unix:073.1" splits into host "unix", number "073" and screen "1", and comes out as
    // ":73".
    if (host.empty() || host == "unix") return ":" + number;
    return host + ":" + number;
}

std::string CanonicalWaylandDisplay(const std::string& name, const std::string& runtimeFolder) {
    if (name.empty() || name[0] != '/' || runtimeFolder.empty() || runtimeFolder[0] != '/') {
        return name;
    }
    const std::string path = PlainPath(name);
    std::string folder = PlainPath(runtimeFolder);
    // The slash makes the comparison end at a whole folder name: "/run/user/10" must not match
    // "/run/user/1000/wayland-0".
    if (folder.back() != '/') folder += '/';
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0) {
        return path.substr(folder.size());
    }
    return name;
}

std::string SessionLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime != '/') return "";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    // A variable set to "" counts as unset. With neither set the lock is named after "none", so
    // such daemons share one lock per runtime folder.
    const std::string display = (wayland && *wayland) ? CanonicalWaylandDisplay(wayland, runtime)
                                : (x11 && *x11)       ? CanonicalX11Display(x11)
                                                      : "none";
    // Display names may hold ':' or a whole path.
    return std::string(runtime) + "/glimmora-idle-" + linux_desktop::LockFileNamePart(display) +
           ".lock";
}

int TakeSessionLock(const std::string& path, bool& alreadyRunning, std::string& error) {
    alreadyRunning = false;
    if (path.empty()) {
        error = NoRuntimeFolder();
        return -1;
    }
    const std::string folder = path.substr(0, path.find_last_of('/'));
    using linux_desktop::RuntimeDirLock;
    const RuntimeDirLock lock = linux_desktop::TakeRuntimeDirLock(path);
    switch (lock.state) {
        case RuntimeDirLock::State::Taken:
            // The descriptor is the caller's from here; error is left as it was.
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
