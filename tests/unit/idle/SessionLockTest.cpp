/*
 * Checks how the lock path is built from the environment and when TakeSessionLock grants, refuses
 * or reports a running instance. The path tests change process-wide variables, so the fixture
 * saves them in SetUp and puts them back in TearDown. The lock tests pass paths inside the scratch
 * folder directly and tell two failures apart: alreadyRunning is true only if another holder has
 * the lock, and false if the folder or file itself is refused.
 */
#include "desktop/idle/SessionLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/LockPlants.h"
#include "tests/support/ScratchFolder.h"

namespace glimmora::idle {
namespace {

// A folder of the test's own, and the environment put back afterwards.
class SessionLockTest : public test::ScratchFolder {
  protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        for (const char* name : {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "DISPLAY"}) {
            const char* value = std::getenv(name);
            // A std::string must not be built from null, and the flag keeps an unset variable
            // apart from one set to nothing, so that TearDown can restore either.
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
        ScratchFolder::TearDown();
    }

    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved_;
};

TEST_F(SessionLockTest, OnePerDisplayNamedSafely) {
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":12.0", 1);
    // The colon turns into an underscore, while digits and dots stay.
    EXPECT_EQ(SessionLockPath(), folder_ + "/glimmora-idle-_12.0.lock");
    // Wayland first; a display given as a path stays inside the folder.
    setenv("WAYLAND_DISPLAY", "/run/user/1000/wayland-1", 1);
    // DISPLAY is still set here, so this also shows which one wins. Each slash becomes an
    // underscore, leaving a single file name.
    EXPECT_EQ(SessionLockPath(), folder_ + "/glimmora-idle-_run_user_1000_wayland-1.lock");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    EXPECT_EQ(SessionLockPath(), folder_ + "/glimmora-idle-none.lock");
}

TEST_F(SessionLockTest, ASecondHolderIsToldOneRuns) {
    const std::string path = folder_ + "/glimmora-idle-_5.lock";
    // Starts as true so that the check below passes only if the call itself clears it.
    bool alreadyRunning = true;
    std::string error;
    // The descriptor is the lock: it holds until closed, so the caller must keep it open. A
    // negative value means the lock was not taken.
    const int first = TakeSessionLock(path, alreadyRunning, error);
    ASSERT_GE(first, 0) << error;
    EXPECT_FALSE(alreadyRunning);

    // This second try comes from the same process, where POSIX fcntl record locks would not
    // conflict; the refusal has to work between two opens in one process.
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
    // chmod is not narrowed by the umask, as a mode given to mkdir would be.
    ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
    bool alreadyRunning = true;
    std::string error;
    EXPECT_LT(TakeSessionLock(folder_ + "/glimmora-idle-_5.lock", alreadyRunning, error), 0);
    EXPECT_FALSE(alreadyRunning);
    EXPECT_NE(error.find("others may write"), std::string::npos) << error;
}

// A lock it cannot trust is no sign of another instance: glimmora-idle
// refuses to start and says what it found, rather than waiting or giving way.
TEST_F(SessionLockTest, RefusesALockItCannotTrust) {
    struct Case {
        const char* name;
        bool (*plant)(const std::string& folder, const std::string& path);
        const char* error;
    };
    const Case cases[] = {
        {"folder others can enter",
         [](const std::string& folder, const std::string&) {
             // Mode 0755 lets others enter but not write, and even that is refused.
             return chmod(folder.c_str(), 0755) == 0;
         },
         "is not this user's own"},
        {"lock a symbolic link", test::PlantSymbolicLink, "is a symbolic link"},
        {"lock a FIFO", test::PlantFifo, "is not a regular file"},
        {"lock a folder", test::PlantFolder, "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // c is a reference into the array, so the subtraction gives its index: the first case uses
        // folder "0". A folder for each case keeps one plant or mode change from affecting the
        // next.
        const std::string folder = folder_ + "/" + std::to_string(&c - cases);
        // Starts private to the user, so a refusal comes from what the case plants.
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string path = folder + "/glimmora-idle-_5.lock";
        ASSERT_TRUE(c.plant(folder, path));
        bool alreadyRunning = true;
        std::string error;
        EXPECT_LT(TakeSessionLock(path, alreadyRunning, error), 0);
        EXPECT_FALSE(alreadyRunning);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

}  // namespace
}  // namespace glimmora::idle
