// A stand-in for logind on a bus of the test's own (given to glimmora-idle as
// its system bus): one session, whose LockedHint each line on standard input
// sets ("locked" or "unlocked"); end of input ends it.
#include <sys/epoll.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kSession = "/org/freedesktop/login1/session/_31";
int locked = 0;
std::string pending;

int GetSession(sd_bus_message* message, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "o", kSession);
}

int GetLocked(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
              sd_bus_error*) {
    return sd_bus_message_append(reply, "b", locked);
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetSession", "s", "o", GetSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

const sd_bus_vtable kSessionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("LockedHint", "b", GetLocked, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END};

int OnInput(sd_event_source* source, int fd, uint32_t, void*) {
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return sd_event_exit(sd_event_source_get_event(source), 0);
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        const std::string line = pending.substr(0, end);
        if (line == "locked") locked = 1;
        if (line == "unlocked") locked = 0;
        std::printf("%s\n", locked ? "locked" : "unlocked");
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main() {
    sd_event* loop = nullptr;
    sd_bus* bus = nullptr;
    if (sd_event_default(&loop) < 0 || sd_bus_open_system(&bus) < 0) {
        std::fputs("fake_logind: no bus\n", stderr);
        return 1;
    }
    if (sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager", kManager, nullptr) < 0 ||
        sd_bus_add_object_vtable(bus, nullptr, kSession, "org.freedesktop.login1.Session",
                                 kSessionVtable, nullptr) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.login1", 0) < 0) {
        std::fputs("fake_logind: cannot own org.freedesktop.login1\n", stderr);
        return 1;
    }
    sd_bus_attach_event(bus, loop, SD_EVENT_PRIORITY_NORMAL);
    sd_event_add_io(loop, nullptr, STDIN_FILENO, EPOLLIN, OnInput, nullptr);
    std::puts("owner");
    std::fflush(stdout);
    const int status = sd_event_loop(loop);
    sd_bus_flush_close_unref(bus);
    sd_event_unref(loop);
    return status < 0 ? 1 : 0;
}
