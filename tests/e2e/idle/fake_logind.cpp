// A stand-in for logind on a bus of the test's own (given to glimmora-idle as
// its system bus): one session, whose LockedHint each line on standard input
// sets ("locked" or "unlocked", announced as logind does); end of input ends
// it. The session's Lock prints "lock requested" and sends the Lock signal,
// as logind does for the locker to act on (not after "ignore-lock"); the
// line "unlock" sends the session's Unlock signal.
//
// Enough of logind for a desktop's own lock screen as well: the session's
// SetLockedHint (what a locker calls once its lock shows, printed as
// "locked hint true" or "locked hint false"), Active, Id and Class, the
// user's Display and Sessions, and a Manager.Inhibit that refuses.
//   fake_logind                      owns org.freedesktop.login1
//   fake_logind --display-manager    and org.gnome.DisplayManager, whose
//                                    Version makes GNOME Shell offer its lock
#include <cstring>

#include "tests/e2e/idle/StandInService.h"

namespace {

constexpr const char* kSession = "/org/freedesktop/login1/session/_31";
constexpr const char* kSessionId = "1";
int locked = 0;
sd_bus* theBus = nullptr;

int GetSession(sd_bus_message* message, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "o", kSession);
}

// Sleep and shutdown delays are not offered here.
int Inhibit(sd_bus_message*, void*, sd_bus_error* error) {
    return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED, "no inhibitors in this stand-in");
}

int GetLocked(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
              sd_bus_error*) {
    return sd_bus_message_append(reply, "b", locked);
}

int GetTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
            sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 1);
}

int GetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
          sd_bus_error*) {
    return sd_bus_message_append(reply, "s", kSessionId);
}

int GetClass(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
             sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "user");
}

// GNOME Shell offers its lock only with a display manager of 3.5.91 or later.
int GetVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
               sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "43.0");
}

void SetLocked(int value) {
    if (locked == value) return;
    locked = value;
    sd_bus_emit_properties_changed(theBus, kSession, "org.freedesktop.login1.Session",
                                   "LockedHint", nullptr);
}

// "ignore-lock": Lock is answered, but no locker acts on it.
bool ignoreLock = false;

int Lock(sd_bus_message* message, void*, sd_bus_error*) {
    std::printf("lock requested\n");
    std::fflush(stdout);
    if (!ignoreLock) sd_bus_emit_signal(theBus, kSession, "org.freedesktop.login1.Session", "Lock", "");
    return sd_bus_reply_method_return(message, "");
}

int SetLockedHint(sd_bus_message* message, void*, sd_bus_error*) {
    int value = 0;
    const int r = sd_bus_message_read(message, "b", &value);
    if (r < 0) return r;
    std::printf("locked hint %s\n", value ? "true" : "false");
    std::fflush(stdout);
    SetLocked(value ? 1 : 0);
    return sd_bus_reply_method_return(message, "");
}

int GetDisplay(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
               sd_bus_error*) {
    return sd_bus_message_append(reply, "(so)", kSessionId, kSession);
}

int GetSessions(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                sd_bus_error*) {
    return sd_bus_message_append(reply, "a(so)", 1, kSessionId, kSession);
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetSession", "s", "o", GetSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Inhibit", "ssss", "h", Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("PrepareForSleep", "b", 0),
    SD_BUS_VTABLE_END};

const sd_bus_vtable kSessionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("LockedHint", "b", GetLocked, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("Active", "b", GetTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", GetId, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Class", "s", GetClass, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("Lock", "", "", Lock, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetLockedHint", "b", "", SetLockedHint, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Lock", "", 0),
    SD_BUS_SIGNAL("Unlock", "", 0),
    SD_BUS_VTABLE_END};

const sd_bus_vtable kUser[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Display", "(so)", GetDisplay, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Sessions", "a(so)", GetSessions, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END};

const sd_bus_vtable kDisplayManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Version", "s", GetVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END};

bool displayManager = false;

int AddObjects(sd_bus* bus) {
    theBus = bus;
    int r = sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", kManager, nullptr);
    // The session by its id, and as "auto" (the caller's own), as logind
    // offers it to callers that do not ask for their session's path.
    for (const char* path : {kSession, "/org/freedesktop/login1/session/auto"})
        if (r >= 0)
            r = sd_bus_add_object_vtable(bus, nullptr, path, "org.freedesktop.login1.Session",
                                         kSessionVtable, nullptr);
    if (r >= 0)
        r = sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/login1/user/self",
                                     "org.freedesktop.login1.User", kUser, nullptr);
    if (r < 0 || !displayManager) return r;
    r = sd_bus_add_object_vtable(bus, nullptr, "/org/gnome/DisplayManager/Manager",
                                 "org.gnome.DisplayManager.Manager", kDisplayManager, nullptr);
    if (r >= 0) r = sd_bus_request_name(bus, "org.gnome.DisplayManager", 0);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    displayManager = argc > 1 && std::strcmp(argv[1], "--display-manager") == 0;
    return glimmora::testing::Serve(
        {"fake_logind", true, "org.freedesktop.login1", AddObjects,
         [](const std::string& line) {
             if (line == "locked") SetLocked(1);
             if (line == "unlocked") SetLocked(0);
             if (line == "ignore-lock") ignoreLock = true;
             if (line == "unlock")
                 sd_bus_emit_signal(theBus, kSession, "org.freedesktop.login1.Session", "Unlock",
                                    "");
             return std::string(locked ? "locked" : "unlocked");
         }});
}
