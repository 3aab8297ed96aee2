// One saver per Wayland session: the lock in the runtime folder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/wayland/InstanceLock.h"

namespace {

using glimmora::wayland::InstanceLock;
using glimmora::wayland::LockPath;
using Result = InstanceLock::Result;

class LockFolder : public testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/glimmora-lock-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + folder_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string folder_;
};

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
    EXPECT_FALSE(lock.Held());
}

}  // namespace
