// A stand-in for a desktop's own screen saver: owns org.freedesktop.ScreenSaver
// on the session bus and answers GetActive. Each line on standard input,
// "active" or "inactive", sets the answer; end of input ends it.
#include <sys/epoll.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool active = false;
std::string pending;

int GetActive(sd_bus_message* message, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "b", active ? 1 : 0);
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetActive", "", "b", GetActive, SD_BUS_VTABLE_UNPRIVILEGED), SD_BUS_VTABLE_END};

int OnInput(sd_event_source* source, int fd, uint32_t, void*) {
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return sd_event_exit(sd_event_source_get_event(source), 0);
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        const std::string line = pending.substr(0, end);
        if (line == "active") active = true;
        if (line == "inactive") active = false;
        std::printf("%s\n", active ? "active" : "inactive");
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main() {
    sd_event* loop = nullptr;
    sd_bus* bus = nullptr;
    if (sd_event_default(&loop) < 0 || sd_bus_open_user(&bus) < 0) {
        std::fputs("fake_desktop_saver: no session bus\n", stderr);
        return 1;
    }
    if (sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/ScreenSaver",
                                 "org.freedesktop.ScreenSaver", kVtable, nullptr) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.ScreenSaver", 0) < 0) {
        std::fputs("fake_desktop_saver: cannot own org.freedesktop.ScreenSaver\n", stderr);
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
