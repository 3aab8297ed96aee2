// The X11 idle source's one-line refusals, against stand-in X servers
// (tests/unit/x11/FakeXServer): one without the MIT-SCREEN-SAVER extension,
// one that never answers (given up at the time limit), one that hangs up.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "desktop/idle/IdleSource.h"
#include "tests/unit/x11/FakeXServer.h"

namespace glimmora::idle {
namespace {

using test::FakeXServer;

struct Case {
    const char* label;
    FakeXServer::Behaviour server;
    const char* before;  // the refusal: before, the display's name, after
    const char* after;
};

// Each case points DISPLAY at its own server, so the fixture puts the variable back for later
// tests in the same process.
class X11Source : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // Kept apart from the value, so that a DISPLAY that was unset is unset again rather than
        // left empty.
        hadDisplay_ = display != nullptr;
        if (display) savedDisplay_ = display;
    }
    void TearDown() override {
        if (hadDisplay_)
            setenv("DISPLAY", savedDisplay_.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

  private:
    bool hadDisplay_ = false;
    std::string savedDisplay_;
};

TEST_P(X11Source, RefusesInOneLineNamingTheDisplay) {
    const Case& c = GetParam();
    FakeXServer server(c.server);
    ASSERT_FALSE(server.Name().empty()) << "no free display number";
    setenv("DISPLAY", server.Name().c_str(), 1);

    // The last value is the time limit in milliseconds that the refusals quote. Loop, bus and
    // listener may be null here because opening has to fail.
    const IdleSourceContext context{nullptr, nullptr, 3000, nullptr, 300};
    std::string whyNot;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenX11ScreenSaver(context, whyNot), nullptr);
    // Loose beside the 300 ms limit, so a busy machine still passes.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    EXPECT_EQ(whyNot, c.before + server.Name() + c.after);
}

// Silence from the start and silence after the setup expect the same words, so the limit has to
// cover both phases.
INSTANTIATE_TEST_SUITE_P(
    Servers, X11Source,
    ::testing::Values(Case{"WithoutTheExtension", FakeXServer::Behaviour::Answers, "X display ",
                           " has no MIT-SCREEN-SAVER extension"},
                      Case{"Silent", FakeXServer::Behaviour::Silent, "X display ",
                           " did not answer within 300 ms"},
                      Case{"SilentAfterTheSetup", FakeXServer::Behaviour::SilentAfterSetup,
                           "X display ", " did not answer within 300 ms"},
                      Case{"HangsUp", FakeXServer::Behaviour::HangsUp, "cannot open X display ",
                           ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace glimmora::idle
