// One saver per Wayland session: the lock in the runtime folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/wayland/InstanceLock.h"
#include "tests/support/LockPlants.h"
#include "tests/support/ScratchFolder.h"

namespace {

using glimmora::wayland::InstanceLock;
using glimmora::wayland::LockPath;
using Result = InstanceLock::Result;

using LockFolder = glimmora::test::ScratchFolder;

TEST(LockPath, NamesTheSessionAndTheClassInTheRuntimeFolder) {
    struct Case {
        const char* runtime;
        const char* socket;
        const char* className;
        const char* path;
    } cases[] = {
        {"/run/user/7", "wayland-1", "WindowsScreenSaverClass",
         "/run/user/7/glimmora-wayland-1-WindowsScreenSaverClass.lock"},
        // The default socket when WAYLAND_DISPLAY is not set.
        {"/run/user/7", nullptr, "C", "/run/user/7/glimmora-wayland-0-C.lock"},
        {"/run/user/7", "", "C", "/run/user/7/glimmora-wayland-0-C.lock"},
        // An absolute socket path and odd characters stay inside one file name.
        {"/run/user/7", "/tmp/sock et", "a/b", "/run/user/7/glimmora-_tmp_sock_et-a_b.lock"},
        // No runtime folder, or a relative one: nowhere to put a lock.
        {nullptr, "wayland-1", "C", ""},
        {"", "wayland-1", "C", ""},
        {"run/user/7", "wayland-1", "C", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LockPath(c.runtime, c.socket, c.className), c.path)
            << (c.runtime ? c.runtime : "(null)") << " " << (c.socket ? c.socket : "(null)");
    }
}

TEST_F(LockFolder, TheFirstTakerHoldsItUntilItsEnd) {
    const std::string path = LockPath(folder_.c_str(), "wayland-9", "Saver");
    auto first = std::make_unique<InstanceLock>();
    EXPECT_EQ(first->Take(path), Result::Taken);
    EXPECT_TRUE(first->Held());
    EXPECT_EQ(first->Take(path), Result::Taken) << "taking it again is no conflict";
    // flock() locks belong to the open file, so a second one in this
    // process meets the first as another process would.
    InstanceLock second;
    EXPECT_EQ(second.Take(path), Result::HeldByOther);
    EXPECT_FALSE(second.Held());
    first.reset();
    EXPECT_EQ(second.Take(path), Result::Taken) << "free once the holder ended";
}

TEST_F(LockFolder, TheFileTellsTheHoldersProcessAndIsPrivate) {
    const std::string path = LockPath(folder_.c_str(), "wayland-9", "Saver");
    InstanceLock lock;
    ASSERT_EQ(lock.Take(path), Result::Taken);
    std::ifstream file(path);
    long pid = 0;
    file >> pid;
    EXPECT_EQ(pid, static_cast<long>(getpid()));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LockFolder, NoFolderMeansNothingToGoBy) {
    InstanceLock lock;
    EXPECT_EQ(lock.Take(""), Result::Unavailable);
    EXPECT_EQ(lock.Take(folder_ + "/missing/glimmora.lock"), Result::Unavailable);
    EXPECT_EQ(lock.Take("glimmora.lock"), Result::Unavailable) << "no folder in the path";
    EXPECT_FALSE(lock.Held());
}

// Where another user could have made or could hold the lock, it is not used:
// the saver runs without it (Unavailable, never HeldByOther) and one line
// says why, even when someone else holds the file locked.
TEST_F(LockFolder, AFolderOrFileOthersControlIsNotTrusted) {
    struct Case {
        const char* name;
        // Prepares the runtime folder `folder` and the lock's `path`; false
        // when the case cannot be made here.
        bool (*plant)(const std::string& folder, const std::string& path);
        const char* why;
    };
    const Case cases[] = {
        {"folder others can enter",
         [](const std::string& folder, const std::string&) {
             return chmod(folder.c_str(), 0755) == 0;
         },
         "mode 0755"},
        {"folder shared like /tmp",
         [](const std::string& folder, const std::string&) {
             return chmod(folder.c_str(), 01777) == 0;
         },
         "mode 1777"},
        {"folder of another user", glimmora::test::GiveFolderToAnotherUser,
         "belongs to another user"},
        {"lock is a symbolic link", glimmora::test::PlantSymbolicLink, "symbolic link"},
        {"lock is a FIFO", glimmora::test::PlantFifo, "not a regular file"},
        {"lock of another user", glimmora::test::PlantAnotherUsersFile, "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = folder_ + "/" + std::to_string(&c - cases);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string path = LockPath(folder.c_str(), "wayland-9", "Saver");
        if (!c.plant(folder, path)) {
            std::printf("skipped: %s\n", c.name);
            continue;
        }
        // Someone holds the file locked, if it is a file.
        const int other = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        if (other >= 0) flock(other, LOCK_EX | LOCK_NB);

        InstanceLock lock;
        testing::internal::CaptureStderr();
        EXPECT_EQ(lock.Take(path), Result::Unavailable);
        EXPECT_EQ(lock.Take(path), Result::Unavailable);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(lock.Held());
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find("without the one-saver lock"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.why), std::string::npos) << errors;
        struct stat info;
        EXPECT_NE(lstat(glimmora::test::LinkTarget(folder).c_str(), &info), 0)
            << "made through the link";
        if (other >= 0) close(other);
    }
}

}  // namespace
