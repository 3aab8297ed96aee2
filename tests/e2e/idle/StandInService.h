// What the tests' stand-in services share: own a bus name, answer on an event
// loop, and take their state from lines on standard input, so a test script
// can change what they answer while glimmora-idle watches.
#pragma once

#include <sys/epoll.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace glimmora::testing {

struct StandIn {
    const char* program;  // for its error lines
    bool systemBus;       // the system bus (a test's own), else the session bus
    const char* busName;  // the name it owns
    // Adds its objects to the bus; negative on failure.
    std::function<int(sd_bus*)> addObjects;
    // Takes one line of standard input; returns the line to print back.
    std::function<std::string(const std::string&)> onLine;
    // How it asks for the name: 0 takes it or fails; SD_BUS_NAME_QUEUE waits
    // behind its owner, printing "queued" and, once it is ours, "owner".
    uint64_t nameFlags = 0;
};

namespace stand_in_detail {

inline int OnInput(sd_event_source* source, int fd, uint32_t, void* data) {
    static std::string pending;
    const auto* service = static_cast<const StandIn*>(data);
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return sd_event_exit(sd_event_source_get_event(source), 0);
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        std::printf("%s\n", service->onLine(pending.substr(0, end)).c_str());
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace stand_in_detail

// Serves until standard input ends; prints "owner" once the name is ours.
// The process's exit status.
inline int Serve(const StandIn& service) {
    sd_event* loop = nullptr;
    sd_bus* bus = nullptr;
    const int opened = service.systemBus ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus);
    if (sd_event_default(&loop) < 0 || opened < 0) {
        std::fprintf(stderr, "%s: no %s bus\n", service.program,
                     service.systemBus ? "system" : "session");
        return 1;
    }
    if (service.addObjects(bus) < 0) {
        std::fprintf(stderr, "%s: cannot serve %s\n", service.program, service.busName);
        return 1;
    }
    sd_bus_match_signal(
        bus, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameAcquired",
        [](sd_bus_message* message, void* name, sd_bus_error*) {
            const char* acquired = nullptr;
            if (sd_bus_message_read(message, "s", &acquired) >= 0 &&
                std::string(acquired) == static_cast<const char*>(name)) {
                std::puts("owner");
                std::fflush(stdout);
            }
            return 0;
        },
        const_cast<char*>(service.busName));
    const int requested = sd_bus_request_name(bus, service.busName, service.nameFlags);
    if (requested < 0) {
        std::fprintf(stderr, "%s: cannot own %s\n", service.program, service.busName);
        return 1;
    }
    sd_bus_attach_event(bus, loop, SD_EVENT_PRIORITY_NORMAL);
    sd_event_add_io(loop, nullptr, STDIN_FILENO, EPOLLIN, stand_in_detail::OnInput,
                    const_cast<StandIn*>(&service));
    if (requested == 0) {
        std::puts("queued");
        std::fflush(stdout);
    }
    const int status = sd_event_loop(loop);
    sd_bus_flush_close_unref(bus);
    sd_event_unref(loop);
    return status < 0 ? 1 : 0;
}

}  // namespace glimmora::testing
