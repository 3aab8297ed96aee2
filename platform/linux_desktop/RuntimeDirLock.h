// A lock file in the user's private runtime folder, taken with flock() so the
// kernel drops it when its holder ends. Both the saver (one per Wayland
// session) and glimmora-idle (one per display) keep one there.
//
// A lock that another user could make first, or hold, would let that user
// decide for us that "one already runs". So the lock is trusted only in a
// folder of ours with mode 0700, and only when the file in it is a regular
// file of ours, opened without following a symbolic link and without waiting
// on a FIFO. What each program does with an untrusted lock, and how it says
// so, is its own affair: this only tells what was found.
#pragma once

#include <string>

namespace glimmora::linux_desktop {

struct RuntimeDirLock {
    enum class State {
        Taken,             // ours: `fd` holds it until closed
        HeldByOther,       // another open file holds it
        FolderNotTrusted,  // the folder is missing, not ours, or not 0700
        FileNotTrusted,    // a symbolic link, not a regular file, or not ours
        CannotOpen,        // the file could not be opened or made
        CannotLock,        // flock() failed for another reason than a holder
    };
    State state;
    // Taken: the open, locked file, the caller's to close. Otherwise -1.
    int fd;
    // Neither Taken nor HeldByOther: what is wrong, in words that name the
    // folder or the file ("/run/user/7 has mode 0755, not 0700").
    std::string why;
};

// Free text (a display or socket name) as part of a lock's file name:
// letters, digits, '-', '.' and '_' kept, every other byte '_'.
std::string LockFileNamePart(const std::string& text);

// Takes the lock at `path` (a file in a folder named by the path) without
// waiting; a file that is not there is made, mode 0600.
RuntimeDirLock TakeRuntimeDirLock(const std::string& path);

}  // namespace glimmora::linux_desktop
