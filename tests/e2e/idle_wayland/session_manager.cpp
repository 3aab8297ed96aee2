// session_manager SECONDS: a stand-in for GNOME's session manager on the
// session bus, with an application's idle inhibitor for SECONDS: it answers
// IsInhibited and the InhibitedActions property with the idle flag (8) set,
// then drops the inhibitor and announces the change as the real manager
// does. Prints "inhibiting" once it owns its name and "released" at the
// change; runs until SIGTERM.
#include <signal.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t inhibitIdle = 8;
uint32_t inhibited = inhibitIdle;

int IsInhibited(sd_bus_message* call, void*, sd_bus_error*) {
    uint32_t flags = 0;
    sd_bus_message_read(call, "u", &flags);
    return sd_bus_reply_method_return(call, "b", (flags & inhibited) != 0);
}

int InhibitedActions(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                     sd_bus_error*) {
    return sd_bus_message_append(reply, "u", inhibited);
}

const sd_bus_vtable vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("IsInhibited", "u", "b", IsInhibited, 0),
    SD_BUS_PROPERTY("InhibitedActions", "u", InhibitedActions, 0,
                    SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END,
};

int Release(sd_event_source*, uint64_t, void* data) {
    inhibited = 0;
    sd_bus_emit_properties_changed(static_cast<sd_bus*>(data), "/org/gnome/SessionManager",
                                   "org.gnome.SessionManager", "InhibitedActions", nullptr);
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: session_manager SECONDS\n");
        return 2;
    }
    const uint64_t seconds = std::strtoull(argv[1], nullptr, 10);
    sd_event* loop = nullptr;
    sd_bus* bus = nullptr;
    sigset_t ends;
    sigemptyset(&ends);
    sigaddset(&ends, SIGTERM);
    sigprocmask(SIG_BLOCK, &ends, nullptr);
    if (sd_event_default(&loop) < 0 || sd_bus_open_user(&bus) < 0) {
        std::fprintf(stderr, "session_manager: no session bus\n");
        return 1;
    }
    sd_event_add_signal(loop, nullptr, SIGTERM, nullptr, nullptr);
    sd_bus_attach_event(bus, loop, SD_EVENT_PRIORITY_NORMAL);
    sd_bus_add_object_vtable(bus, nullptr, "/org/gnome/SessionManager", "org.gnome.SessionManager",
                             vtable, nullptr);
    if (sd_bus_request_name(bus, "org.gnome.SessionManager", 0) < 0) {
        std::fprintf(stderr, "session_manager: org.gnome.SessionManager is taken\n");
        return 1;
    }
    uint64_t now = 0;
    sd_event_now(loop, CLOCK_MONOTONIC, &now);
    sd_event_add_time(loop, nullptr, CLOCK_MONOTONIC, now + seconds * 1000000, 0, Release, bus);
    std::printf("inhibiting\n");
    std::fflush(stdout);
    sd_event_loop(loop);
    sd_bus_flush_close_unref(bus);
    sd_event_unref(loop);
    return 0;
}
