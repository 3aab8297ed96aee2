// The rule for a lock file in the user's runtime folder: taken only in a
// private folder of ours, and only as a regular file of ours.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/linux_desktop/RuntimeDirLock.h"
#include "tests/support/LockPlants.h"
#include "tests/support/ScratchFolder.h"

namespace {

using glimmora::linux_desktop::RuntimeDirLock;
using glimmora::linux_desktop::TakeRuntimeDirLock;
using State = RuntimeDirLock::State;

using RuntimeDirLockTest = glimmora::test::ScratchFolder;

TEST_F(RuntimeDirLockTest, OneHolderAtATimeInAPrivateFile) {
    const std::string path = folder_ + "/one.lock";
    RuntimeDirLock first = TakeRuntimeDirLock(path);
    ASSERT_EQ(first.state, State::Taken) << first.why;
    ASSERT_GE(first.fd, 0);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(fcntl(first.fd, F_GETFD) & FD_CLOEXEC, 0) << "a started saver must not inherit it";

    // flock() locks belong to the open file: a second open in this process
    // meets the first as another process would.
    const RuntimeDirLock second = TakeRuntimeDirLock(path);
    EXPECT_EQ(second.state, State::HeldByOther);
    EXPECT_EQ(second.fd, -1);

    close(first.fd);
    const RuntimeDirLock third = TakeRuntimeDirLock(path);
    EXPECT_EQ(third.state, State::Taken) << "free once the holder let go: " << third.why;
    if (third.fd >= 0) close(third.fd);
}

// A folder anyone but us may enter or write in is refused, with its mode.
TEST_F(RuntimeDirLockTest, OnlyAFolderOfMode0700IsTrusted) {
    const struct {
        mode_t mode;
        const char* why;
    } cases[] = {
        {0755, "has mode 0755, not 0700"}, {0711, "has mode 0711, not 0700"},
        {0770, "has mode 0770, not 0700"}, {01777, "has mode 1777, not 0700"},
        {0500, "has mode 0500, not 0700"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_EQ(chmod(folder_.c_str(), c.mode), 0);
        const RuntimeDirLock lock = TakeRuntimeDirLock(folder_ + "/session.lock");
        EXPECT_EQ(lock.state, State::FolderNotTrusted);
        EXPECT_EQ(lock.fd, -1);
        EXPECT_EQ(lock.why, folder_ + " " + c.why);
    }
    ASSERT_EQ(chmod(folder_.c_str(), 0700), 0);
    struct stat info;
    EXPECT_NE(lstat((folder_ + "/session.lock").c_str(), &info), 0) << "made in a refused folder";
}

// Whatever another user could have made or could hold is refused with the
// reason, and never taken for a holder (HeldByOther), even when the file is
// held locked.
TEST_F(RuntimeDirLockTest, AFolderOrFileOthersControlIsRefused) {
    using namespace glimmora::test;
    struct Case {
        const char* name;
        // Prepares the runtime folder `folder` (0700 and ours to begin with)
        // and the lock's `path`; false when the case cannot be made here.
        bool (*plant)(const std::string& folder, const std::string& path);
        State state;
        const char* why;
    };
    const Case cases[] = {
        {"folder of another user", GiveFolderToAnotherUser, State::FolderNotTrusted,
         "belongs to another user"},
        {"folder missing",
         [](const std::string& folder, const std::string&) { return rmdir(folder.c_str()) == 0; },
         State::FolderNotTrusted, "No such file or directory"},
        {"folder a symbolic link to a private folder of ours",
         [](const std::string& folder, const std::string&) {
             const std::string real = folder + ".real";
             return rmdir(folder.c_str()) == 0 && mkdir(real.c_str(), 0700) == 0 &&
                    symlink(real.c_str(), folder.c_str()) == 0;
         },
         State::FolderNotTrusted, "is a symbolic link"},
        {"lock a symbolic link", PlantSymbolicLink, State::FileNotTrusted, "is a symbolic link"},
        {"lock a FIFO", PlantFifo, State::FileNotTrusted, "is not a regular file"},
        {"lock of another user", PlantAnotherUsersFile, State::FileNotTrusted,
         "belongs to another user"},
        {"lock a folder", PlantFolder, State::CannotOpen, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = folder_ + "/" + std::to_string(&c - cases);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string path = folder + "/session.lock";
        if (!c.plant(folder, path)) {
            std::printf("skipped: %s\n", c.name);
            continue;
        }
        // Someone holds the file locked, where it is one.
        const int other = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        if (other >= 0) flock(other, LOCK_EX | LOCK_NB);

        const RuntimeDirLock lock = TakeRuntimeDirLock(path);
        EXPECT_EQ(lock.state, c.state) << lock.why;
        EXPECT_EQ(lock.fd, -1);
        EXPECT_NE(lock.why.find(c.why), std::string::npos) << lock.why;
        EXPECT_EQ(lock.why.find(c.state == State::FolderNotTrusted ? folder : path), 0u)
            << "names what it refused: " << lock.why;
        struct stat info;
        EXPECT_NE(lstat(LinkTarget(folder).c_str(), &info), 0) << "made through the link";
        EXPECT_NE(lstat((folder + ".real/session.lock").c_str(), &info), 0)
            << "made through the folder's link";
        if (other >= 0) close(other);
    }
}

TEST_F(RuntimeDirLockTest, APathWithoutAFolderIsRefused) {
    const RuntimeDirLock lock = TakeRuntimeDirLock("session.lock");
    EXPECT_EQ(lock.state, State::FolderNotTrusted);
    EXPECT_EQ(lock.fd, -1);
    EXPECT_NE(lock.why.find("not in a folder"), std::string::npos) << lock.why;
}

}  // namespace
