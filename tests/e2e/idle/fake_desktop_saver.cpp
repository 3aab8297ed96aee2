// A stand-in for a desktop's own screen saver: owns org.freedesktop.ScreenSaver
// on the session bus and answers GetActive. Each line on standard input,
// "active" or "inactive", sets the answer and is announced (ActiveChanged);
// end of input ends it. It takes Inhibit and UnInhibit too, printing
// "inhibit APPLICATION: REASON" and "uninhibit COOKIE".
//   fake_desktop_saver           takes the name or fails
//   fake_desktop_saver --queue   waits in the name's queue, as a desktop's
//                                proxy that starts late does
#include <cstring>

#include "tests/e2e/idle/StandInService.h"

namespace {

bool active = false;
sd_bus* theBus = nullptr;
uint32_t lastCookie = 76;

int GetActive(sd_bus_message* message, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "b", active ? 1 : 0);
}

int Inhibit(sd_bus_message* message, void*, sd_bus_error*) {
    const char* application = nullptr;
    const char* reason = nullptr;
    if (sd_bus_message_read(message, "ss", &application, &reason) < 0) return -EINVAL;
    std::printf("inhibit %s: %s\n", application, reason);
    std::fflush(stdout);
    return sd_bus_reply_method_return(message, "u", ++lastCookie);
}

int UnInhibit(sd_bus_message* message, void*, sd_bus_error*) {
    uint32_t cookie = 0;
    if (sd_bus_message_read(message, "u", &cookie) < 0) return -EINVAL;
    std::printf("uninhibit %u\n", cookie);
    std::fflush(stdout);
    return sd_bus_reply_method_return(message, "");
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetActive", "", "b", GetActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Inhibit", "ss", "u", Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", UnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("ActiveChanged", "b", 0),
    SD_BUS_VTABLE_END};

}  // namespace

int main(int argc, char** argv) {
    glimmora::testing::StandIn service{
        "fake_desktop_saver", false, "org.freedesktop.ScreenSaver",
        [](sd_bus* bus) {
            theBus = bus;
            // Applications call either path.
            const int added =
                sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/ScreenSaver",
                                         "org.freedesktop.ScreenSaver", kVtable, nullptr);
            if (added < 0) return added;
            return sd_bus_add_object_vtable(bus, nullptr, "/ScreenSaver",
                                            "org.freedesktop.ScreenSaver", kVtable, nullptr);
        },
        [](const std::string& line) {
            const bool was = active;
            if (line == "active") active = true;
            if (line == "inactive") active = false;
            if (active != was)
                sd_bus_emit_signal(theBus, "/org/freedesktop/ScreenSaver",
                                   "org.freedesktop.ScreenSaver", "ActiveChanged", "b",
                                   active ? 1 : 0);
            return std::string(active ? "active" : "inactive");
        }};
    if (argc > 1 && std::strcmp(argv[1], "--queue") == 0) service.nameFlags = SD_BUS_NAME_QUEUE;
    return glimmora::testing::Serve(service);
}
