#include "platform/wayland/RoundTrip.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace glimmora::wayland {

namespace {

void OnDone(void* data, wl_callback*, std::uint32_t) {
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener kDoneListener = {OnDone};

// The steady clock's own reading: this file is shared with glimmora-idle,
// which links none of the saver's clock.
std::uint64_t Microseconds() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Waits until the socket can be read (POLLIN) or written (POLLOUT), at most
// until `deadline`; false when the time ran out or the wait failed.
bool WaitForSocket(wl_display* display, short what, std::uint64_t deadline) {
    pollfd watch{wl_display_get_fd(display), what, 0};
    for (;;) {
        const std::uint64_t now = Microseconds();
        if (now >= deadline) return false;
        const int ready = poll(&watch, 1, static_cast<int>((deadline - now + 999) / 1000));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// Reads and handles events until `done`; the sync callback stays ours.
RoundTripResult Wait(wl_display* display, const bool& done, std::uint64_t deadline) {
    while (!done) {
        if (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) return RoundTripResult::Failed;
            continue;
        }
        // A full socket takes the rest of the requests when the compositor reads.
        while (wl_display_flush(display) < 0) {
            if (errno != EAGAIN) {
                wl_display_cancel_read(display);
                return RoundTripResult::Failed;
            }
            if (!WaitForSocket(display, POLLOUT, deadline)) {
                wl_display_cancel_read(display);
                return RoundTripResult::TimedOut;
            }
        }
        if (!WaitForSocket(display, POLLIN, deadline)) {
            wl_display_cancel_read(display);
            return RoundTripResult::TimedOut;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            return RoundTripResult::Failed;
        }
    }
    return RoundTripResult::Answered;
}

}  // namespace

RoundTripResult RoundTripWithin(wl_display* display, int milliseconds) {
    const std::uint64_t deadline =
        Microseconds() + static_cast<std::uint64_t>(milliseconds) * 1000u;
    bool done = false;
    wl_callback* callback = wl_display_sync(display);
    if (callback == nullptr) return RoundTripResult::Failed;
    wl_callback_add_listener(callback, &kDoneListener, &done);
    const RoundTripResult result = Wait(display, done, deadline);
    wl_callback_destroy(callback);
    return result;
}

}  // namespace glimmora::wayland
