// Reading the compositor's events, sending our requests, and what follows
// from both: covers the compositor closed, and the end of the connection.
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/wayland/Cover.h"
#include "platform/wayland/Session.h"

namespace glimmora::wayland {

namespace {

void EndWindow(Session& session, const char* why) {
    std::fprintf(stderr, "glimmora: %s; ending\n", why);
    if (session.window == 0) return;
    platform::InputEvent event{};
    event.kind = platform::InputEvent::Kind::Destroyed;
    event.window = session.window;
    session.events.push_back(event);
}

// The connection is unusable from now on: nothing more is sent or read.
void NoteLost(Session& session) {
    if (session.lost) return;
    session.lost = true;
    char why[256];
    const int error = wl_display_get_error(session.display);
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    if (error == EPROTO) {
        const std::uint32_t code = wl_display_get_protocol_error(session.display, &interface, &id);
        std::snprintf(why, sizeof why,
                      "the Wayland compositor refused a request (error %u on %s %u)", code,
                      interface ? interface->name : "an object", id);
    } else {
        std::snprintf(why, sizeof why, "lost the connection to the Wayland compositor (%s)",
                      std::strerror(error != 0 ? error : EPIPE));
    }
    EndWindow(session, why);
}

// Every event sent before the check has been read: if the covers the
// compositor closed leave the saver nothing to show, and not because the
// outputs went away, the compositor wants it gone.
void OnClosedCheck(void* data, wl_callback* callback, std::uint32_t) {
    Session& session = *static_cast<Session*>(data);
    wl_callback_destroy(callback);
    session.closedCheck = nullptr;
    if (session.window == 0) return;
    bool refused = false;
    for (auto& output : session.outputs) {
        if (output->cover) return;
        refused |= output->refused;
    }
    if (refused) EndWindow(session, "the compositor closed the saver");
}

const wl_callback_listener kClosedCheckListener = {OnClosedCheck};

// Covers the compositor closed are destroyed here, outside their listeners.
void SweepClosedCovers(Session& session) {
    bool swept = false;
    for (auto& output : session.outputs) {
        if (!output->cover || !output->cover->Closed()) continue;
        output->cover.reset();
        output->refused = true;
        swept = true;
    }
    if (!swept || session.lost) return;
    if (session.closedCheck == nullptr) {
        session.closedCheck = wl_display_sync(session.display);
        wl_callback_add_listener(session.closedCheck, &kClosedCheckListener, &session);
    }
    // Without a layer shell the window moves to another output, if there is one.
    CoverEveryOutput(session);
}

void DispatchPending(Session& session) {
    if (wl_display_dispatch_pending(session.display) < 0) NoteLost(session);
    SweepClosedCovers(session);
}

}  // namespace

void SendRequests(Session& session) {
    if (session.display == nullptr || session.lost) return;
    // A full socket (EAGAIN) keeps what is left for the next time; the
    // compositor reads it when it can.
    if (wl_display_flush(session.display) < 0 && errno != EAGAIN) NoteLost(session);
}

void HandleRead(Session& session) {
    if (session.display == nullptr || session.lost) return;
    DispatchPending(session);
    SendRequests(session);
}

void ReadOnce(Session& session, int wait) {
    if (session.display == nullptr || session.lost) return;
    DispatchPending(session);
    if (session.lost) return;
    while (wl_display_prepare_read(session.display) != 0) {
        DispatchPending(session);
        if (session.lost) return;
    }
    SendRequests(session);
    if (session.lost) {
        wl_display_cancel_read(session.display);
        return;
    }
    // What was already handled may be all there is: wait only when nothing is.
    if (!session.events.empty()) wait = 0;
    pollfd watch{wl_display_get_fd(session.display), POLLIN, 0};
    int ready;
    do {
        ready = poll(&watch, 1, wait);
    } while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        if (wl_display_read_events(session.display) < 0) {
            NoteLost(session);
            return;
        }
    } else {
        wl_display_cancel_read(session.display);
    }
    DispatchPending(session);
}

}  // namespace glimmora::wayland
