// A stand-in for logind on a bus of the test's own (given to glimmora-idle as
// its system bus): one session, whose LockedHint each line on standard input
// sets ("locked" or "unlocked", announced as logind does); end of input ends
// it. The session's Lock prints "lock requested" and sends the Lock signal,
// as logind does for the locker to act on (not after "ignore-lock").
#include "tests/e2e/idle/StandInService.h"

namespace {

constexpr const char* kSession = "/org/freedesktop/login1/session/_31";
int locked = 0;
sd_bus* theBus = nullptr;

int GetSession(sd_bus_message* message, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "o", kSession);
}

int GetLocked(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
              sd_bus_error*) {
    return sd_bus_message_append(reply, "b", locked);
}

// "ignore-lock": Lock is answered, but no locker acts on it.
bool ignoreLock = false;

int Lock(sd_bus_message* message, void*, sd_bus_error*) {
    std::printf("lock requested\n");
    std::fflush(stdout);
    if (!ignoreLock) sd_bus_emit_signal(theBus, kSession, "org.freedesktop.login1.Session", "Lock", "");
    return sd_bus_reply_method_return(message, "");
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetSession", "s", "o", GetSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

const sd_bus_vtable kSessionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("LockedHint", "b", GetLocked, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_METHOD("Lock", "", "", Lock, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Lock", "", 0),
    SD_BUS_VTABLE_END};

}  // namespace

int main() {
    return glimmora::testing::Serve(
        {"fake_logind", true, "org.freedesktop.login1",
         [](sd_bus* bus) {
             theBus = bus;
             int added =
                 sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/login1",
                                          "org.freedesktop.login1.Manager", kManager, nullptr);
             if (added < 0) return added;
             return sd_bus_add_object_vtable(
                 bus, nullptr, kSession, "org.freedesktop.login1.Session", kSessionVtable, nullptr);
         },
         [](const std::string& line) {
             const int was = locked;
             if (line == "locked") locked = 1;
             if (line == "unlocked") locked = 0;
             if (line == "ignore-lock") ignoreLock = true;
             if (locked != was)
                 sd_bus_emit_properties_changed(theBus, kSession, "org.freedesktop.login1.Session",
                                                "LockedHint", nullptr);
             return std::string(locked ? "locked" : "unlocked");
         }});
}
