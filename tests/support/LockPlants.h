// What another user, or an accident, may have left where a lock file in the
// runtime folder belongs. Each plant makes its thing at `path` (the lock's
// path inside `folder`) and tells whether it could be made here: another
// user's file or folder needs root.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace glimmora::test {

// Where the planted symbolic link points; nothing may ever be made there.
inline std::string LinkTarget(const std::string& folder) { return folder + "/elsewhere"; }

inline bool PlantSymbolicLink(const std::string& folder, const std::string& path) {
    return symlink(LinkTarget(folder).c_str(), path.c_str()) == 0;
}

inline bool PlantFifo(const std::string&, const std::string& path) {
    return mkfifo(path.c_str(), 0600) == 0;
}

inline bool PlantFolder(const std::string&, const std::string& path) {
    return mkdir(path.c_str(), 0700) == 0;
}

inline bool PlantAnotherUsersFile(const std::string&, const std::string& path) {
    std::ofstream(path) << "1\n";
    return geteuid() == 0 && chown(path.c_str(), 65534, 65534) == 0;
}

inline bool GiveFolderToAnotherUser(const std::string& folder, const std::string&) {
    return geteuid() == 0 && chown(folder.c_str(), 65534, 65534) == 0;
}

}  // namespace glimmora::test
