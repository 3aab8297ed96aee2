// The start's round trip to the compositor: answered, never answered (it
// gives up at its time limit), or the compositor hanging up. The compositor
// is the other end of a socket pair, speaking the wire format by hand.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>

#include "platform/wayland/RoundTrip.h"

namespace {

using glimmora::wayland::RoundTripResult;
using glimmora::wayland::RoundTripWithin;

enum class Compositor { Answers, Silent, HangsUp };

// Reads the client's wl_display.sync (object 1, opcode 0, a new callback id)
// and behaves as told.
void Serve(int socket, Compositor behaviour) {
    std::uint32_t request[3] = {};
    if (read(socket, request, sizeof request) != static_cast<ssize_t>(sizeof request)) return;
    switch (behaviour) {
        case Compositor::Answers: {
            // wl_callback.done(serial) on the new callback.
            const std::uint32_t done[3] = {request[2], (12u << 16) | 0u, 7u};
            ASSERT_EQ(write(socket, done, sizeof done), static_cast<ssize_t>(sizeof done));
            break;
        }
        case Compositor::Silent:
            break;
        case Compositor::HangsUp:
            shutdown(socket, SHUT_RDWR);
            break;
    }
}

struct Case {
    const char* label;
    Compositor compositor;
    RoundTripResult result;
};

class RoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(RoundTrip, EndsAsTheCompositorDoes) {
    const Case& c = GetParam();
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    wl_display* display = wl_display_connect_to_fd(ends[0]);
    ASSERT_NE(display, nullptr);
    std::thread compositor(Serve, ends[1], c.compositor);

    EXPECT_EQ(RoundTripWithin(display, 300), c.result);

    compositor.join();
    wl_display_disconnect(display);
    close(ends[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, RoundTrip,
    ::testing::Values(Case{"Answers", Compositor::Answers, RoundTripResult::Answered},
                      Case{"Silent", Compositor::Silent, RoundTripResult::TimedOut},
                      Case{"HangsUp", Compositor::HangsUp, RoundTripResult::Failed}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

}  // namespace
