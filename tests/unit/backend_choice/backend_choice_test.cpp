// Which back-end the Linux program starts on: the command, GLIMMORA_BACKEND,
// WAYLAND_DISPLAY and what answers. Each case also says which probes may be
// asked: connecting to a display nobody needs is not free.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/BackendChoice.h"

namespace {

using glimmora::platform::BackendDecision;
using glimmora::platform::BackendKind;
using glimmora::platform::BackendProbes;
using glimmora::platform::CommandOf;
using glimmora::platform::DecideBackend;
using glimmora::platform::SaverCommand;
using glimmora::platform::WaylandOffer;

// Answers both probes from values fixed at construction and counts the calls, so a test can check
// which displays were asked as well as what was decided.
class FakeProbes final : public BackendProbes {
  public:
    FakeProbes(WaylandOffer offer, bool x11) : offer_(offer), x11_(x11) {}
    WaylandOffer Wayland() override {
        ++waylandAsked;
        return offer_;
    }
    bool X11() override {
        ++x11Asked;
        return x11_;
    }
    // The counts belong to the object and are never reset, so a test that compares them needs a
    // new FakeProbes for each decision.
    int waylandAsked = 0;
    int x11Asked = 0;

  private:
    WaylandOffer offer_;
    bool x11_;
};

// The program name comes first in the line and is skipped, quoted or not. After that the first
// letter past blanks, dashes and slashes decides, and what follows it does not matter: "/s:123" is
// FullScreen just as "/s" is.
TEST(CommandOf, ReadsTheLetterAsTheShellDoes) {
    struct Case {
        const char* line;
        // Other stands for no letter, an unknown letter, the about box, an empty line and a null
        // one alike.
        SaverCommand command;
    } cases[] = {
        {"glimmora /s", SaverCommand::FullScreen},
        {"glimmora -S", SaverCommand::FullScreen},
        {"glimmora s", SaverCommand::FullScreen},
        {"glimmora /s:123", SaverCommand::FullScreen},
        {"\"/opt/my saver/glimmora\" /s", SaverCommand::FullScreen},
        {"glimmora /p 123", SaverCommand::Preview},
        {"glimmora /P:123", SaverCommand::Preview},
        {"glimmora", SaverCommand::Other},
        {"glimmora /c", SaverCommand::Other},
        {"glimmora /x", SaverCommand::Other},
        {"glimmora --sunny", SaverCommand::FullScreen},  // as the shell reads it: /s
        {"", SaverCommand::Other},
        {nullptr, SaverCommand::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandOf(c.line), c.command) << (c.line ? c.line : "(null)");
    }
}

constexpr auto FullScreen = SaverCommand::FullScreen;
constexpr auto Preview = SaverCommand::Preview;
constexpr auto Other = SaverCommand::Other;
constexpr auto LayerShell = WaylandOffer::LayerShell;
constexpr auto WindowOnly = WaylandOffer::WindowOnly;
// None and NoAnswer must stay apart: with X there, no compositor falls back to X11, while a silent
// one ends the start with BackendKind::None and X is not asked.
constexpr auto NoCompositor = WaylandOffer::None;
constexpr auto Silent = WaylandOffer::NoAnswer;

TEST(DecideBackend, FollowsTheRulesOfTheStart) {
    struct Case {
        const char* what;
        // Null and "" both mean that nothing is forced. An unknown value adds a message, but the
        // choice then goes on as if it were unset.
        const char* forced;
        // Null keeps an unforced start from asking Wayland; a forced "wayland" asks even then.
        const char* waylandDisplay;
        SaverCommand command;
        // What the probe would answer if asked. It has no effect in rows where waylandAsked is 0:
        // the first row offers a layer shell and still expects X11.
        WaylandOffer offer;
        bool x11;
        BackendKind kind;
        // Each row that expects BackendKind::None also expects a message, but a message alone is
        // no refusal: "wayland2" is reported and Wayland still starts.
        const char* message;  // a part of the one line, "" for none
        // Exact counts, so asking twice fails as well. With WindowOnly both probes are asked once,
        // and the X answer then picks X11 or the single Wayland window.
        int waylandAsked, x11Asked;
    } cases[] = {
        {"an X session as before", nullptr, nullptr, FullScreen, LayerShell, true, BackendKind::X11,
         "", 0, 0},
        {"no display at all: X11 says what it cannot do", nullptr, nullptr, FullScreen,
         NoCompositor, false, BackendKind::X11, "", 0, 0},
        {"sway: a layer shell takes /s", nullptr, "wayland-1", FullScreen, LayerShell, true,
         BackendKind::Wayland, "", 1, 0},
        {"no layer shell, Xwayland there", nullptr, "wayland-1", FullScreen, WindowOnly, true,
         BackendKind::X11, "", 1, 1},
        {"no layer shell, no X: one Wayland window", nullptr, "wayland-1", FullScreen, WindowOnly,
         false, BackendKind::Wayland, "", 1, 1},
        {"WAYLAND_DISPLAY names no compositor", nullptr, "wayland-9", FullScreen, NoCompositor,
         true, BackendKind::X11, "", 1, 1},
        {"the about box is X11's (or standard error)", nullptr, "wayland-1", Other, LayerShell,
         true, BackendKind::X11, "", 0, 0},
        {"a preview is X11's", nullptr, "wayland-1", Preview, LayerShell, true, BackendKind::X11,
         "", 0, 1},
        {"a preview without X is a clear error", nullptr, "wayland-1", Preview, LayerShell, false,
         BackendKind::None, "/p needs an X display", 0, 1},
        {"forced x11", "x11", "wayland-1", FullScreen, LayerShell, true, BackendKind::X11, "", 0,
         1},
        {"forced x11 without X", "x11", "wayland-1", FullScreen, LayerShell, false,
         BackendKind::None, "GLIMMORA_BACKEND=x11, but no X display", 0, 1},
        {"forced wayland", "wayland", nullptr, FullScreen, LayerShell, true, BackendKind::Wayland,
         "", 1, 0},
        {"forced wayland without a layer shell", "wayland", "wayland-1", FullScreen, WindowOnly,
         true, BackendKind::Wayland, "", 1, 0},
        {"forced wayland without a compositor", "wayland", nullptr, FullScreen, NoCompositor, true,
         BackendKind::None, "GLIMMORA_BACKEND=wayland, but no Wayland compositor", 1, 0},
        {"forced wayland for the about box", "wayland", "wayland-1", Other, LayerShell, true,
         BackendKind::Wayland, "", 1, 0},
        {"forced wayland for a preview", "wayland", "wayland-1", Preview, LayerShell, true,
         BackendKind::None, "cannot show a preview", 0, 0},
        {"an unknown value is said and set aside", "wayland2", "wayland-1", FullScreen, LayerShell,
         true, BackendKind::Wayland, "unknown GLIMMORA_BACKEND \"wayland2\"", 1, 0},
        {"an empty value is no value", "", "wayland-1", FullScreen, LayerShell, true,
         BackendKind::Wayland, "", 1, 0},
        {"a compositor that never answers, X there", nullptr, "wayland-1", FullScreen, Silent, true,
         BackendKind::None, "did not answer; giving up (WAYLAND_DISPLAY=wayland-1)", 1, 0},
        {"forced wayland, a compositor that never answers", "wayland", "wayland-1", FullScreen,
         Silent, true, BackendKind::None, "did not answer", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeProbes probes(c.offer, c.x11);
        // The X display name is ":0" in every row; whether X answers comes from the fake alone.
        const BackendDecision decision =
            DecideBackend(c.forced, c.waylandDisplay, ":0", c.command, probes);
        EXPECT_EQ(decision.kind, c.kind);
        // An empty expectation needs its own comparison, because find("") succeeds in any string
        // and would let an unexpected message pass.
        if (*c.message == '\0') {
            EXPECT_EQ(decision.message, "");
        } else {
            EXPECT_NE(decision.message.find(c.message), std::string::npos) << decision.message;
            EXPECT_EQ(decision.message.find('\n'), std::string::npos) << "one line";
            // Searching backwards from position 0 can match only at the start, so this checks the
            // prefix.
            EXPECT_EQ(decision.message.rfind("glimmora: ", 0), 0u) << decision.message;
        }
        EXPECT_EQ(probes.waylandAsked, c.waylandAsked);
        EXPECT_EQ(probes.x11Asked, c.x11Asked);
    }
}

TEST(DecideBackend, TheRefusalsNameTheVariableThatIsMissing) {
    // Neither display answers, so each forced choice below is refused. One fake serves all three
    // calls because the counts are not compared here.
    FakeProbes none(NoCompositor, false);
    EXPECT_NE(
        DecideBackend("x11", nullptr, nullptr, FullScreen, none).message.find("DISPLAY is not set"),
        std::string::npos);
    // With a display name given, the refusal quotes its value instead of saying that it is not
    // set.
    EXPECT_NE(DecideBackend("x11", nullptr, ":5", FullScreen, none).message.find("DISPLAY=:5"),
              std::string::npos);
    EXPECT_NE(DecideBackend("wayland", "wayland-3", nullptr, FullScreen, none)
                  .message.find("WAYLAND_DISPLAY=wayland-3"),
              std::string::npos);
}

}  // namespace
