// Opening an X display with a time limit, against stand-in servers
// (FakeXServer): each way a server can behave gives its own result, a silent
// one within the limit; and while the helper given up on still waits inside
// Xlib, no other opening is made beside it.
#include <gtest/gtest.h>
// After gtest, whose names Xlib's macros (None) would spoil.
#include <X11/Xlib.h>

#include <chrono>
#include <string>

#include "platform/x11/OpenWithin.h"
#include "tests/unit/x11/FakeXServer.h"

namespace {

using glimmora::test::FakeXServer;
using glimmora::x11::OpenDisplayWithin;
using glimmora::x11::OpenResult;

// A first request that the stand-in's empty replies answer "no": no
// extension is present there.
bool WantsShape(Display* display) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    return XQueryExtension(display, "SHAPE", &opcode, &event, &error);
}

bool Syncs(Display* display) {
    XSync(display, False);
    return true;
}

struct Case {
    const char* label;
    FakeXServer::Behaviour server;
    glimmora::x11::FirstRequests first;
    OpenResult result;
};

class OpenWithin : public ::testing::TestWithParam<Case> {};

TEST_P(OpenWithin, EndsAsTheServerDoes) {
    const Case& c = GetParam();
    FakeXServer server(c.server);
    ASSERT_FALSE(server.Name().empty()) << "no free display number";

    Display* display = nullptr;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenDisplayWithin(server.Name().c_str(), 300, c.first, display), c.result);
    // The silent server is given up on at the limit, not after Xlib's own waits.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));

    EXPECT_EQ(server.Accepted(), 1);
    EXPECT_EQ(display != nullptr, c.result == OpenResult::Opened);
    if (display != nullptr) {
        EXPECT_EQ(DisplayWidth(display, DefaultScreen(display)), 640);
        XCloseDisplay(display);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, OpenWithin,
    ::testing::Values(
        Case{"Answers", FakeXServer::Behaviour::Answers, nullptr, OpenResult::Opened},
        Case{"AnswersTheFirstRequests", FakeXServer::Behaviour::Answers, Syncs, OpenResult::Opened},
        Case{"LacksWhatTheFirstRequestsAsk", FakeXServer::Behaviour::Answers, WantsShape,
             OpenResult::Refused},
        Case{"HangsUp", FakeXServer::Behaviour::HangsUp, nullptr, OpenResult::NoServer},
        Case{"Silent", FakeXServer::Behaviour::Silent, nullptr, OpenResult::TimedOut},
        Case{"SilentAfterTheSetup", FakeXServer::Behaviour::SilentAfterSetup, Syncs,
             OpenResult::TimedOut}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

TEST(OpenWithinGivenUp, NoSecondConnectionWhileTheHelperWaitsThenOpensAgain) {
    Display* display = nullptr;
    {
        FakeXServer silent(FakeXServer::Behaviour::Silent);
        FakeXServer answering(FakeXServer::Behaviour::Answers);
        ASSERT_FALSE(silent.Name().empty());
        ASSERT_FALSE(answering.Name().empty());
        ASSERT_EQ(OpenDisplayWithin(silent.Name().c_str(), 200, nullptr, display),
                  OpenResult::TimedOut);

        // Refused at once, not after a wait of its own.
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(OpenDisplayWithin(answering.Name().c_str(), 10000, nullptr, display),
                  OpenResult::TimedOut);
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
        EXPECT_EQ(display, nullptr);
        EXPECT_EQ(answering.Accepted(), 0);
    }  // the silent server hangs up: its helper comes back

    FakeXServer answering(FakeXServer::Behaviour::Answers);
    ASSERT_EQ(OpenDisplayWithin(answering.Name().c_str(), 2000, nullptr, display),
              OpenResult::Opened);
    XCloseDisplay(display);
}

}  // namespace
