// The Wayland idle sources against a stand-in compositor (fake_compositor):
// what they ask for, that they forward idle and resumed as they come, that a
// compositor going away is reported once, and their one-line refusals, also
// for a compositor that never answers.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <systemd/sd-event.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/idle/IdleSource.h"

// Runs idle sources against real sockets in a temporary runtime folder, with a child process or a
// mute socket as the server. The fixture points the process environment at that folder and owns
// the sd-event loop and the listener. A test fills an IdleSourceContext with both, calls an
// opener, then either drives the loop and compares the recorded events, or gets null and compares
// the reason. Since the environment and socket names are shared, a compositor must be ended and
// its socket files removed before the next one starts.
extern char** environ;

namespace glimmora::idle {
namespace {

// Turns the three callbacks into strings in one list, so a single comparison checks kind, order
// and count together.
class RecordingListener final : public IdleListener {
  public:
    void OnIdle() override { events.push_back("idle"); }
    void OnActive() override { events.push_back("active"); }
    void OnLost(const std::string& why) override { events.push_back("lost: " + why); }
    std::vector<std::string> events;
};

using Opener = std::unique_ptr<IdleSource> (*)(const IdleSourceContext&, std::string&);

class WaylandSources : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/glimmora-idle-wayland.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Both variables are read before anything changes them; they belong to the whole process
        // and would otherwise leak into later tests.
        savedRuntime_ = Saved("XDG_RUNTIME_DIR");
        savedDisplay_ = Saved("WAYLAND_DISPLAY");
        // Wayland looks up a plain display name in this folder. It is set before any spawn because
        // the child is handed environ.
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        ASSERT_GE(sd_event_new(&loop_), 0);
    }
    void TearDown() override {
        // The check matters: kill with -1 would signal every process this user may signal.
        if (compositor_ > 0) {
            kill(compositor_, SIGTERM);
            waitpid(compositor_, nullptr, 0);
        }
        sd_event_unref(loop_);
        Restore("XDG_RUNTIME_DIR", savedRuntime_);
        Restore("WAYLAND_DISPLAY", savedDisplay_);
        std::filesystem::remove_all(folder_);
    }

    // Starts the stand-in with those globals and points WAYLAND_DISPLAY at it.
    void StartCompositor(const std::string& globals) {
        const std::string program = FAKE_COMPOSITOR;
        const std::string output = folder_ + "/compositor.out";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes a file that CompositorSaid can reread at any time.
        // O_TRUNC keeps a second start in the same test from seeing the first one's "ready".
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        const char* argv[] = {program.c_str(), "wl-test", globals.c_str(), nullptr};
        // posix_spawn returns the error number itself, so success is 0.
        ASSERT_EQ(posix_spawn(&compositor_, program.c_str(), &actions, nullptr,
                              const_cast<char**>(argv), environ),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        // At most 500 waits of 10 ms, about 5 s.
        for (int i = 0; i < 500 && CompositorSaid().find("ready") == std::string::npos; ++i)
            usleep(10000);
        ASSERT_NE(CompositorSaid().find("ready"), std::string::npos)
            << "the stand-in compositor did not start";
        setenv("WAYLAND_DISPLAY", "wl-test", 1);
    }
    std::string CompositorSaid() const {
        // A file that does not exist yet reads as an empty string, so polling may begin before the
        // child has created it.
        std::ifstream file(folder_ + "/compositor.out");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // Runs the loop until the listener has heard count events or 5 s passed.
    void RunUntilEvents(size_t count) {
        // Each sd_event_run waits at most 10000 microseconds, so the deadline is looked at about
        // every 10 ms even when nothing happens. Running out of time is not reported here; the
        // caller checks the count.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (listener_.events.size() < count && std::chrono::steady_clock::now() < end)
            sd_event_run(loop_, 10000);
    }

    // The flag tells an unset variable from one set to an empty string, so Restore can unset the
    // former. The value is copied because a later setenv may invalidate getenv's pointer.
    static std::pair<bool, std::string> Saved(const char* name) {
        const char* value = std::getenv(name);
        return {value != nullptr, value ? value : ""};
    }
    static void Restore(const char* name, const std::pair<bool, std::string>& saved) {
        if (saved.first)
            setenv(name, saved.second.c_str(), 1);
        else
            unsetenv(name);
    }

    std::string folder_;
    std::pair<bool, std::string> savedRuntime_, savedDisplay_;
    // -1 while there is no child to end.
    pid_t compositor_ = -1;
    sd_event* loop_ = nullptr;
    RecordingListener listener_;
};

TEST_F(WaylandSources, EachForwardsIdleAndResumedAndReportsTheCompositorGoingOnce) {
    struct Case {
        const char* globals;
        Opener open;
        const char* name;
    } const cases[] = {
        {"seat,ext", OpenExtIdleNotifier, "ext-idle-notify-v1"},
        {"seat,kde", OpenKdeIdle, "org-kde-kwin-idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartCompositor(c.globals);
        // The listener is shared by both cases, so the first one's four events must go.
        listener_.events.clear();
        IdleSourceContext context{loop_, nullptr, 3000, &listener_};
        std::string whyNot;
        auto source = c.open(context, whyNot);
        ASSERT_NE(source, nullptr) << whyNot;
        EXPECT_STREQ(source->Name(), c.name);
        RunUntilEvents(4);
        // Nothing more comes after the loss, however long the loop runs.
        for (int i = 0; i < 20; ++i) sd_event_run(loop_, 10000);
        // Has to stop the test on a mismatch: the lines below index up to events[3].
        ASSERT_EQ(listener_.events.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(listener_.events.begin(), listener_.events.begin() + 3),
                  (std::vector<std::string>{"idle", "active", "idle"}));
        // How the end shows (a hang-up, a broken pipe) varies; the line's start does not.
        EXPECT_EQ(listener_.events[3].rfind("lost: the Wayland compositor went away: ", 0), 0u)
            << listener_.events[3];
        // The 3000 from the context must arrive unchanged, and any further output line fails the
        // match.
        EXPECT_EQ(CompositorSaid(), "ready\ntimeout 3000\n");
        source.reset();
        // No signal is sent here: the wait relies on the child ending by itself, which is also
        // what caused the "lost" event.
        waitpid(compositor_, nullptr, 0);
        // The process is reaped and its number may be reused, so TearDown must not signal it.
        compositor_ = -1;
        // Frees the name wl-test for the next round; remove just returns false if a file is
        // already gone.
        std::filesystem::remove(folder_ + "/wl-test");
        std::filesystem::remove(folder_ + "/wl-test.lock");
    }
}

TEST_F(WaylandSources, WhereTheyCannotWorkEachSaysWhyInOneLine) {
    IdleSourceContext context{loop_, nullptr, 3000, &listener_};
    std::string whyNot;

    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(OpenExtIdleNotifier(context, whyNot), nullptr);
    EXPECT_EQ(whyNot, "not a Wayland session (WAYLAND_DISPLAY is not set)");

    setenv("WAYLAND_DISPLAY", "wl-nobody", 1);
    EXPECT_EQ(OpenKdeIdle(context, whyNot), nullptr);
    // rfind from position 0 is a "starts with" test; the rest of the line, the cause, is left
    // open.
    EXPECT_EQ(whyNot.rfind("cannot connect to the Wayland compositor wl-nobody: ", 0), 0u)
        << whyNot;

    StartCompositor("seat,kde");
    EXPECT_EQ(OpenExtIdleNotifier(context, whyNot), nullptr);
    EXPECT_EQ(whyNot, "the Wayland compositor offers no ext_idle_notifier_v1");
    // End and reap this child now, since the next StartCompositor overwrites compositor_.
    kill(compositor_, SIGTERM);
    waitpid(compositor_, nullptr, 0);
    std::filesystem::remove(folder_ + "/wl-test");
    std::filesystem::remove(folder_ + "/wl-test.lock");

    // The KDE global is offered this time, so the refusal can only be about the seat.
    StartCompositor("ext,kde");
    EXPECT_EQ(OpenKdeIdle(context, whyNot), nullptr);
    EXPECT_EQ(whyNot, "the Wayland compositor offers no seat");
    EXPECT_EQ(whyNot.find('\n'), std::string::npos);
    // A failed open speaks through whyNot alone and never calls OnLost.
    EXPECT_TRUE(listener_.events.empty());
}

TEST_F(WaylandSources, ACompositorThatNeverAnswersIsGivenUpOnceForBoth) {
    // Takes connections (the socket's backlog does) and never reads them.
    const std::string path = folder_ + "/wl-silent";
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path is 43 characters long, well inside sun_path; snprintf also ends it with a null.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    setenv("WAYLAND_DISPLAY", "wl-silent", 1);
    // The last field is the answer limit in milliseconds, which returns in the message as "within
    // 300 ms".
    IdleSourceContext context{loop_, nullptr, 3000, &listener_, 300};
    std::string whyNot;

    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenExtIdleNotifier(context, whyNot), nullptr);
    // Far above 300 ms, so a slow machine still passes.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    EXPECT_EQ(whyNot, "the Wayland compositor wl-silent did not answer within 300 ms");

    // The other Wayland source does not connect again: with the socket gone,
    // a new connection would fail differently.
    std::filesystem::remove(path);
    // Emptied so that the same text below must come from the second open and not be left over from
    // the first.
    whyNot.clear();
    EXPECT_EQ(OpenKdeIdle(context, whyNot), nullptr);
    EXPECT_EQ(whyNot, "the Wayland compositor wl-silent did not answer within 300 ms");
    EXPECT_TRUE(listener_.events.empty());
    close(listener);
}

}  // namespace
}  // namespace glimmora::idle
