/*
 * Holds the Wayland display connection an idle source works through, from the first connect to the
 * report that it was lost. Open connects, collects the compositor's globals in one bounded round
 * trip and binds the first seat; a source then finds its own global, makes its requests and calls
 * Attach. Attach checks those requests with a second round trip and hands the socket to the
 * sd-event loop. From then on OnPrepare sends what is queued and OnReadable dispatches events to
 * the source's listeners, while a failure in either goes through Lose to the idle listener.
 */
#include "desktop/idle/wayland/IdleConnection.h"

#include <sys/epoll.h>
#include <systemd/sd-event.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/wayland/RoundTrip.h"

namespace glimmora::idle {

namespace {

void OnGlobal(void* data, wl_registry*, uint32_t name, const char* interfaceName,
              uint32_t version) {
    auto* globals = static_cast<std::map<std::string, IdleConnection::Global>*>(data);
    // The first of each kind: with several seats, the first one is the
    // user's (headless and single-seat sessions have one).
    globals->emplace(interfaceName, IdleConnection::Global{name, version});
}

// Removals are ignored, so globals_ may still name a global that is gone. The handler must exist
// all the same: libwayland aborts on an event whose listener entry is null.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

std::unique_ptr<IdleConnection> IdleConnection::Open(const IdleSourceContext& context,
                                                     std::string& whyNot) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        whyNot = "not a Wayland session (WAYLAND_DISPLAY is not set)";
        return nullptr;
    }
    // Both Wayland sources open a connection in turn: a compositor that kept
    // the first waiting is not waited for again.
    static std::string silentCompositor;
    if (silentCompositor == name) {
        whyNot = std::string("the Wayland compositor ") + name + " " +
                 DidNotAnswerWithin(context.answerMs);
        return nullptr;
    }
    std::unique_ptr<IdleConnection> connection(new IdleConnection(context));
    connection->name_ = name;
    // With nullptr libwayland picks the display from the environment itself; name serves the
    // messages and the check above.
    connection->display_ = wl_display_connect(nullptr);
    if (!connection->display_) {
        whyNot = std::string("cannot connect to the Wayland compositor ") + name + ": " +
                 std::strerror(errno);
        return nullptr;
    }
    connection->registry_ = wl_display_get_registry(connection->display_);
    // The globals arrive during the round trip below, so the listener has to be in place first;
    // Find has nothing to look up before that.
    wl_registry_add_listener(connection->registry_, &registryListener, &connection->globals_);
    switch (wayland::RoundTripWithin(connection->display_, context.answerMs)) {
        case wayland::RoundTripResult::Answered:
            break;
        case wayland::RoundTripResult::TimedOut:
            // Only a timeout is remembered, for the life of the process. A connection that failed
            // outright is tried afresh by the next source.
            silentCompositor = name;
            whyNot = std::string("the Wayland compositor ") + name + " " +
                     DidNotAnswerWithin(context.answerMs);
            return nullptr;
        case wayland::RoundTripResult::Failed:
            whyNot = std::string("the Wayland compositor ") + name +
                     " did not answer: " + std::strerror(errno);
            return nullptr;
    }
    const Global seat = connection->Find("wl_seat");
    if (seat.name == 0) {
        whyNot = "the Wayland compositor offers no seat";
        return nullptr;
    }
    connection->seat_ = static_cast<wl_seat*>(
        wl_registry_bind(connection->registry_, seat.name, &wl_seat_interface, 1));
    return connection;
}

// Also cleans up after an Open that stopped halfway, hence the checks. The event source goes
// before the descriptor it watches is closed, and the proxies before their display. The flush
// sends the destroy requests queued here and by the source.
IdleConnection::~IdleConnection() {
    sd_event_source_disable_unref(readable_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) {
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

// An interface that was not announced gives a Global{}, which callers recognise by name 0.
IdleConnection::Global IdleConnection::Find(const char* interfaceName) const {
    auto found = globals_.find(interfaceName);
    return found == globals_.end() ? Global{} : found->second;
}

// Call it once the source has made its requests, as the round trip vouches only for what was sent
// before it.
bool IdleConnection::Attach(std::string& whyNot) {
    // The requests made so far go out now, so an error in them shows at once.
    switch (wayland::RoundTripWithin(display_, context_.answerMs)) {
        case wayland::RoundTripResult::Answered:
            break;
        case wayland::RoundTripResult::TimedOut:
            whyNot =
                "the Wayland compositor " + name_ + " " + DidNotAnswerWithin(context_.answerMs);
            return false;
        case wayland::RoundTripResult::Failed:
            whyNot = std::string("the Wayland compositor refused the idle watch: ") +
                     std::strerror(errno);
            return false;
    }
    int error = sd_event_add_io(context_.loop, &readable_, wl_display_get_fd(display_), EPOLLIN,
                                &IdleConnection::OnReadable, this);
    if (error >= 0) error = sd_event_source_set_prepare(readable_, &IdleConnection::OnPrepare);
    if (error < 0) {
        // sd-event returns a negative errno value and does not report through errno, so the sign
        // is turned here.
        whyNot = std::string("cannot watch the Wayland connection: ") + std::strerror(-error);
        return false;
    }
    return true;
}

// Runs before each wait of the loop. EAGAIN means the socket is full for now: the rest stays
// queued and is tried again next time.
int IdleConnection::OnPrepare(sd_event_source*, void* self) {
    auto* connection = static_cast<IdleConnection*>(self);
    // Whatever the listeners asked for goes out before the loop sleeps.
    if (wl_display_flush(connection->display_) < 0 && errno != EAGAIN)
        connection->Lose(std::string("the Wayland compositor went away: ") + std::strerror(errno));
    return 0;
}

int IdleConnection::OnReadable(sd_event_source*, int, unsigned events, void* self) {
    auto* connection = static_cast<IdleConnection*>(self);
    // Read what is there even on a hang-up: the last events may still count.
    if (wl_display_dispatch(connection->display_) < 0) {
        connection->Lose(std::string("the Wayland compositor went away: ") + std::strerror(errno));
        // Leaves before the hang-up check: with EPOLLIN and EPOLLHUP set together, one loss would
        // otherwise be reported twice, the second time through a connection the listener may have
        // destroyed.
        return 0;
    }
    if (events & (EPOLLHUP | EPOLLERR))
        connection->Lose("the Wayland compositor closed the connection");
    return 0;
}

void IdleConnection::Lose(const std::string& why) {
    // Once only: the listener may end the daemon and destroy this source.
    sd_event_source_set_enabled(readable_, SD_EVENT_OFF);
    // Stays the last statement, since this object may be gone when the call returns.
    context_.listener->OnLost(why);
}

}  // namespace glimmora::idle
