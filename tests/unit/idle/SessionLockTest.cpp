#include "desktop/idle/SessionLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace glimmora::idle {
namespace {

// A folder of the test's own, and the environment put back afterwards.
class SessionLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/glimmora-idle-lock-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        for (const char* name : {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "DISPLAY"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::string(value) : std::string(), value != nullptr});
        }
    }
    void TearDown() override {
        for (const auto& entry : saved_) {
            if (entry.set) {
                setenv(entry.name, entry.value.c_str(), 1);
            } else {
                unsetenv(entry.name);
            }
        }
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::string folder_;
    std::vector<Saved> saved_;
};

TEST_F(SessionLockTest, OnePerDisplayNamedSafely) {
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":12.0", 1);
    EXPECT_EQ(SessionLockPath(), folder_ + "/glimmora-idle-_12.0.lock");
    // Wayland first; a display given as a path stays inside the folder.
    setenv("WAYLAND_DISPLAY", "/run/user/1000/wayland-1", 1);
    EXPECT_EQ(SessionLockPath(), folder_ + "/glimmora-idle-_run_user_1000_wayland-1.lock");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    EXPECT_EQ(SessionLockPath(), folder_ + "/glimmora-idle-none.lock");
}

TEST_F(SessionLockTest, ASecondHolderIsToldOneRuns) {
    const std::string path = folder_ + "/glimmora-idle-_5.lock";
    bool alreadyRunning = true;
    std::string error;
    const int first = TakeSessionLock(path, alreadyRunning, error);
    ASSERT_GE(first, 0) << error;
    EXPECT_FALSE(alreadyRunning);

    EXPECT_LT(TakeSessionLock(path, alreadyRunning, error), 0);
    EXPECT_TRUE(alreadyRunning);
    EXPECT_NE(error.find("already running"), std::string::npos) << error;

    // Once the first lets go, the next one may run.
    close(first);
    const int next = TakeSessionLock(path, alreadyRunning, error);
    EXPECT_GE(next, 0) << error;
    if (next >= 0) close(next);
}

TEST_F(SessionLockTest, RefusesAFolderOthersMayWriteIn) {
    ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
    bool alreadyRunning = true;
    std::string error;
    EXPECT_LT(TakeSessionLock(folder_ + "/glimmora-idle-_5.lock", alreadyRunning, error), 0);
    EXPECT_FALSE(alreadyRunning);
    EXPECT_NE(error.find("others may write"), std::string::npos) << error;
}

}  // namespace
}  // namespace glimmora::idle
