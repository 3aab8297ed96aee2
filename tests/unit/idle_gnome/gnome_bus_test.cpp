// GNOME's idle monitor, session inhibit guard and screen guard against
// stand-ins on a private session bus: what they ask, what each signal makes
// them report, and their one-line refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "desktop/idle/IdleSource.h"
#include "private_bus.h"

namespace glimmora::idle {
namespace {

using testing::FakeGnome;
using testing::PrivateBus;

constexpr const char* kShieldName = "org.gnome.ScreenSaver";
constexpr const char* kShieldPath = "/org/gnome/ScreenSaver";
constexpr const char* kDisplayName = "org.gnome.Mutter.DisplayConfig";
constexpr const char* kDisplayPath = "/org/gnome/Mutter/DisplayConfig";

// Keeps each callback as one string in arrival order, so a test can check count, order and reason
// together. A loss carries its reason after "lost: ".
class RecordingListener final : public IdleListener {
  public:
    void OnIdle() override { events.push_back("idle"); }
    void OnActive() override { events.push_back("active"); }
    void OnLost(const std::string& why) override { events.push_back("lost: " + why); }
    std::vector<std::string> events;
};

class GnomeBus : public ::testing::Test {
  protected:
    void SetUp() override {
        // A machine without dbus-daemon skips these tests instead of failing them. TearDown still
        // runs then, with loop_ and client_ null, which both release calls accept.
        if (!bus_.Problem().empty()) GTEST_SKIP() << bus_.Problem();
        ASSERT_GE(sd_event_new(&loop_), 0);
        client_ = bus_.Connect(loop_);
        ASSERT_NE(client_, nullptr);
    }
    void TearDown() override {
        sd_bus_flush_close_unref(client_);
        sd_event_unref(loop_);
    }

    std::unique_ptr<FakeGnome> StartFake(bool idleMonitor, bool sessionManager,
                                         bool screen = false) {
        auto fake =
            std::make_unique<FakeGnome>(bus_.Address(), idleMonitor, sessionManager, screen);
        EXPECT_TRUE(fake->Ready());
        return fake;
    }

    // Runs the client's loop until done() or 5 s have passed.
    template <typename Done>
    bool RunUntil(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            sd_event_run(loop_, 10000);
        }
        return true;
    }
    // Runs the client's loop for a while, for what must not happen.
    void RunFor(int milliseconds) {
        // The whole time is spent on every call; too short a time would let a late signal go
        // unnoticed.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) sd_event_run(loop_, 10000);
    }

    // Queues the signal and returns before it is sent. The id goes out as given, whether or not a
    // watch has it.
    static void Fire(FakeGnome& fake, uint32_t id) {
        fake.Do([id](sd_bus* bus) {
            sd_bus_emit_signal(bus, "/org/gnome/Mutter/IdleMonitor/Core",
                               "org.gnome.Mutter.IdleMonitor", "WatchFired", "u", id);
        });
    }

    // The shield comes up or goes down, and says so.
    static void SetShield(FakeGnome& fake, bool active) {
        fake.shieldActive = active;
        fake.Do([active](sd_bus* bus) {
            sd_bus_emit_signal(bus, kShieldPath, kShieldName, "ActiveChanged", "b", active ? 1 : 0);
        });
    }
    // Mutter switches the monitors off (3) or on (0), and says so.
    static void SetPowerSaveMode(FakeGnome& fake, int mode) {
        fake.powerSaveMode = mode;
        fake.Do([](sd_bus* bus) {
            sd_bus_emit_properties_changed(bus, kDisplayPath, kDisplayName, "PowerSaveMode",
                                           nullptr);
        });
    }

    // Searches the whole record, so a test need not fix the order of the calls.
    static bool Has(const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // Declared first and so destroyed last: the daemon outlives the client connection, which
    // TearDown closes.
    PrivateBus bus_;
    sd_event* loop_ = nullptr;
    sd_bus* client_ = nullptr;
    RecordingListener listener_;
};

TEST_F(GnomeBus, WithoutTheirServicesTheMonitorSaysWhyAndTheGuardHoldsNothing) {
    IdleSourceContext context{loop_, client_, 3000, &listener_};
    std::string whyNot;
    EXPECT_EQ(OpenMutterIdleMonitor(context, whyNot), nullptr);
    EXPECT_EQ(whyNot, "org.gnome.Mutter.IdleMonitor is not on the session bus");
    // The guard opens anyway: a session manager may come later.
    auto guard = OpenGnomeSessionInhibit(client_, whyNot);
    ASSERT_NE(guard, nullptr);
    std::string why;
    EXPECT_FALSE(guard->HoldsBack(why));

    IdleSourceContext noBus{loop_, nullptr, 3000, &listener_};
    EXPECT_EQ(OpenMutterIdleMonitor(noBus, whyNot), nullptr);
    EXPECT_EQ(whyNot, "no session bus for GNOME's idle monitor");
    EXPECT_EQ(OpenGnomeSessionInhibit(nullptr, whyNot), nullptr);
    EXPECT_EQ(whyNot, "no session bus for GNOME's session manager");
}

TEST_F(GnomeBus, IdleMonitorWatchesForIdleThenForInputAndStartsOver) {
    auto fake = StartFake(true, false);
    IdleSourceContext context{loop_, client_, 90000, &listener_};
    std::string whyNot;
    auto source = OpenMutterIdleMonitor(context, whyNot);
    ASSERT_NE(source, nullptr) << whyNot;
    EXPECT_STREQ(source->Name(), "mutter-idle-monitor");
    ASSERT_EQ(fake->Calls(), std::vector<std::string>{"AddIdleWatch(90000)"});  // watch 1

    // WatchFired reaches each client that listens for it, so the source has to compare ids.
    Fire(*fake, 7);  // another client's watch
    RunFor(200);
    EXPECT_TRUE(listener_.events.empty());

    Fire(*fake, 1);
    ASSERT_TRUE(RunUntil([&] { return listener_.events.size() == 1; }));
    EXPECT_EQ(listener_.events[0], "idle");
    // Looked at without another loop turn: the request for the user-active watch belongs to the
    // handling of the idle firing.
    EXPECT_EQ(fake->Calls().back(), "AddUserActiveWatch()");  // watch 2

    Fire(*fake, 2);
    ASSERT_TRUE(RunUntil([&] { return listener_.events.size() == 2; }));
    EXPECT_EQ(listener_.events[1], "active");

    // The idle watch stays: the next idle stretch fires it again.
    Fire(*fake, 1);
    ASSERT_TRUE(RunUntil([&] { return listener_.events.size() == 3; }));
    EXPECT_EQ(listener_.events[2], "idle");
    // Watch 2 was used up by its firing, so each idle stretch asks for a new one, here 3.
    EXPECT_EQ(fake->Calls().back(), "AddUserActiveWatch()");  // watch 3

    // Closed: both its watches go.
    source.reset();
    // Watch 2 has already fired, so 1 and 3 are the ones left. Turning the loop also sends
    // whatever the client still has queued.
    ASSERT_TRUE(RunUntil([&] { return Has(fake->Calls(), "RemoveWatch(1)"); }));
    EXPECT_TRUE(RunUntil([&] { return Has(fake->Calls(), "RemoveWatch(3)"); }));
}

TEST_F(GnomeBus, IdleMonitorLeavingTheBusIsLost) {
    auto fake = StartFake(true, false);
    IdleSourceContext context{loop_, client_, 3000, &listener_};
    std::string whyNot;
    auto source = OpenMutterIdleMonitor(context, whyNot);
    ASSERT_NE(source, nullptr) << whyNot;
    fake->Leave();
    ASSERT_TRUE(RunUntil([&] { return !listener_.events.empty(); }));
    EXPECT_EQ(listener_.events,
              std::vector<std::string>{"lost: GNOME's idle monitor left the session bus"});
}

TEST_F(GnomeBus, SessionInhibitHoldsBackWhileIdleIsInhibited) {
    auto fake = StartFake(false, true);
    std::string whyNot;
    auto guard = OpenGnomeSessionInhibit(client_, whyNot);
    ASSERT_NE(guard, nullptr) << whyNot;
    int changes = 0;
    // A plain int is enough: the callback runs inside the loop that this thread turns.
    guard->OnChange([&] { ++changes; });

    std::string why;
    EXPECT_FALSE(guard->HoldsBack(why));
    EXPECT_EQ(fake->Calls().back(), "IsInhibited(8)");
    // No signal announces this change, so the next answer can be true only if HoldsBack asks
    // again.
    fake->idleInhibited = true;
    EXPECT_TRUE(guard->HoldsBack(why));
    EXPECT_EQ(why, "an application asked GNOME's session to stay awake");

    // A change of the inhibit flags is a change; another property's is not.
    fake->Do([](sd_bus* bus) {
        sd_bus_emit_properties_changed(bus, "/org/gnome/SessionManager", "org.gnome.SessionManager",
                                       "InhibitedActions", nullptr);
    });
    ASSERT_TRUE(RunUntil([&] { return changes == 1; }));
    fake->Do([](sd_bus* bus) {
        sd_bus_emit_signal(bus, "/org/gnome/SessionManager", "org.freedesktop.DBus.Properties",
                           "PropertiesChanged", "sa{sv}as", "org.gnome.SessionManager", 1,
                           "SessionIsActive", "b", 1, 0);
    });
    RunFor(300);
    EXPECT_EQ(changes, 1);
    // Older managers only say an inhibitor came or went.
    fake->Do([](sd_bus* bus) {
        sd_bus_emit_signal(bus, "/org/gnome/SessionManager", "org.gnome.SessionManager",
                           "InhibitorRemoved", "o", "/org/gnome/SessionManager/Inhibitor1");
    });
    EXPECT_TRUE(RunUntil([&] { return changes == 2; }));
}

TEST_F(GnomeBus, SessionInhibitThatCannotAnswerDoesNotHoldBack) {
    auto fake = StartFake(false, true);
    std::string whyNot;
    auto guard = OpenGnomeSessionInhibit(client_, whyNot);
    ASSERT_NE(guard, nullptr) << whyNot;
    // Idle is inhibited as well, so the false below can come only from the failed query.
    fake->idleInhibited = true;
    fake->failInhibitQuery = true;
    std::string why;
    EXPECT_FALSE(guard->HoldsBack(why));
    EXPECT_EQ(why, "GNOME's session manager did not answer: not now");
}

// The guard follows the well-known name: a manager that comes after it
// opened, or comes back after leaving, is the one asked.
TEST_F(GnomeBus, SessionInhibitAsksWhicheverManagerRunsNow) {
    std::string whyNot;
    auto guard = OpenGnomeSessionInhibit(client_, whyNot);
    ASSERT_NE(guard, nullptr) << whyNot;
    int changes = 0;
    guard->OnChange([&] { ++changes; });
    std::string why;

    auto late = StartFake(false, true);
    late->idleInhibited = true;
    EXPECT_TRUE(guard->HoldsBack(why));
    late->Leave();
    late.reset();

    auto restarted = StartFake(false, true);
    EXPECT_FALSE(guard->HoldsBack(why));
    restarted->idleInhibited = true;
    EXPECT_TRUE(guard->HoldsBack(why));
    EXPECT_EQ(restarted->Calls().size(), 2u);
    // Its signals are heard too.
    restarted->Do([](sd_bus* bus) {
        sd_bus_emit_signal(bus, "/org/gnome/SessionManager", "org.gnome.SessionManager",
                           "InhibitorAdded", "o", "/org/gnome/SessionManager/Inhibitor1");
    });
    EXPECT_TRUE(RunUntil([&] { return changes == 1; }));
}

TEST_F(GnomeBus, AHungSessionManagerHoldsNothingBackForLong) {
    auto fake = StartFake(false, true);
    std::string whyNot;
    auto guard = OpenGnomeSessionInhibit(client_, whyNot);
    ASSERT_NE(guard, nullptr) << whyNot;
    fake->idleInhibited = true;
    fake->hangInhibitQuery = true;
    std::string why;
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(guard->HoldsBack(why));
    // sd-bus would wait 25 s by default; the decision waits about 1 s.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
    EXPECT_NE(why.find("GNOME's session manager did not answer"), std::string::npos) << why;
}

// GNOME covers the screen itself when its shield comes up (its blank or its
// lock) and when Mutter switches the monitors off: each is a cover, which
// ends the saver, and holds the next one back while it lasts. Only the
// names' owners are believed: the same signals sent straight to the daemon
// by another client are not.
TEST_F(GnomeBus, ScreenGuardCoversWhileTheShieldIsUpOrTheMonitorsAreOff) {
    auto fake = StartFake(false, false, true);
    std::string whyNot;
    auto guard = OpenGnomeScreenGuard(client_, whyNot);
    ASSERT_NE(guard, nullptr) << whyNot;
    std::vector<std::string> covers;
    guard->OnCoverChanged([&](bool covered, const std::string& why) {
        covers.push_back((covered ? "covered: " : "uncovered: ") + why);
    });
    std::string why;
    EXPECT_FALSE(guard->HoldsBack(why));

    // Another client sends the owners' signals straight to the daemon.
    const char* daemon = nullptr;
    ASSERT_GE(sd_bus_get_unique_name(client_, &daemon), 0);
    sd_bus* forger = bus_.Connect(nullptr);
    ASSERT_NE(forger, nullptr);
    sd_bus_message* shield = nullptr;
    ASSERT_GE(sd_bus_message_new_signal(forger, &shield, kShieldPath, kShieldName, "ActiveChanged"),
              0);
    ASSERT_GE(sd_bus_message_append(shield, "b", 1), 0);
    sd_bus_message* display = nullptr;
    ASSERT_GE(sd_bus_message_new_signal(forger, &display, kDisplayPath,
                                        "org.freedesktop.DBus.Properties", "PropertiesChanged"),
              0);
    ASSERT_GE(
        sd_bus_message_append(display, "sa{sv}as", kDisplayName, 1, "PowerSaveMode", "i", 3, 0), 0);
    for (sd_bus_message* forged : {shield, display}) {
        EXPECT_GE(sd_bus_message_set_destination(forged, daemon), 0);
        EXPECT_GE(sd_bus_send(forger, forged, nullptr), 0);
        sd_bus_message_unref(forged);
    }
    sd_bus_flush(forger);
    RunFor(300);
    EXPECT_TRUE(covers.empty()) << covers.front();
    sd_bus_flush_close_unref(forger);

    struct Step {
        bool shield;  // the shield's state, else the monitors' power saving mode
        int value;
        std::string cover;  // the cover it makes
        bool holdsBack;
        std::string why;  // while it holds back
    };
    const std::vector<Step> steps = {
        {true, 1, "covered: GNOME blanked or locked the screen", true,
         "GNOME's screen shield is up (its blank or its lock)"},
        {true, 0, "uncovered: GNOME's screen shield went down", false, ""},
        {false, 3, "covered: the monitors were switched off", true,
         "the monitors are switched off (power saving)"},
        {false, 0, "uncovered: the monitors were switched on", false, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.cover);
        covers.clear();
        if (step.shield)
            SetShield(*fake, step.value != 0);
        else
            SetPowerSaveMode(*fake, step.value);
        ASSERT_TRUE(RunUntil([&] { return !covers.empty(); }));
        EXPECT_EQ(covers, std::vector<std::string>{step.cover});
        why.clear();
        EXPECT_EQ(guard->HoldsBack(why), step.holdsBack);
        EXPECT_EQ(why, step.why);
    }
}

}  // namespace
}  // namespace glimmora::idle
