// A stand-in for logind on a bus of the test's own (given to glimmora-idle,
// the lockers and loginctl as their system bus): one session, with as much
// of logind as they use.
//
// Lines on standard input:
//   locked, unlocked  set LockedHint, announced as logind does
//   ignore-lock       Lock is answered from now on, but not announced: no
//                     locker acts on it
//   unlock            the session's Unlock signal, as `loginctl
//                     unlock-session` makes logind send
// Each is answered with "locked" or "unlocked"; end of input ends it.
//
// What it prints besides: "lock requested at NS" for each Lock (the
// session's, or the manager's LockSession), NS the wall clock in nanoseconds
// (as date +%s%N) just before the Lock signal goes out for the locker to act
// on; "unlock requested" likewise; "hint locked" and "hint
// unlocked" when a locker sets LockedHint (SetLockedHint); "inhibit WHAT MODE"
// for an inhibitor lock taken (xss-lock's before sleep).
//
// The session answers on its own path and on /session/auto and
// /session/self, as logind answers for the caller's session (what loginctl
// lock-session calls); the signals go out on its own path only, as logind's.
//
// Enough of logind for a desktop's own lock screen as well: the session's
// Active, Id and Class, the user's Display and Sessions.
//   fake_logind                      owns org.freedesktop.login1
//   fake_logind --display-manager    and org.gnome.DisplayManager, whose
//                                    Version makes GNOME Shell offer its lock
#include <fcntl.h>
#include <time.h>

#include <cstring>

#include "tests/e2e/idle/StandInService.h"

namespace {

constexpr const char* kSession = "/org/freedesktop/login1/session/_31";
constexpr const char* kSessionInterface = "org.freedesktop.login1.Session";
constexpr const char* kSessionId = "1";
int locked = 0;
sd_bus* theBus = nullptr;

void Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int ReplySession(sd_bus_message* message) {
    return sd_bus_reply_method_return(message, "o", kSession);
}

int GetSession(sd_bus_message* message, void*, sd_bus_error*) { return ReplySession(message); }

int GetSessionByPID(sd_bus_message* message, void*, sd_bus_error*) {
    return ReplySession(message);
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

int GetDisplay(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
               sd_bus_error*) {
    return sd_bus_message_append(reply, "(so)", kSessionId, kSession);
}

int GetSessions(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                sd_bus_error*) {
    return sd_bus_message_append(reply, "a(so)", 1, kSessionId, kSession);
}

// No inhibitor blocks anything (swayidle asks before it watches idle).
int GetBlockInhibited(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                      void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "");
}

void SetLocked(int value) {
    if (value == locked) return;
    locked = value;
    sd_bus_emit_properties_changed(theBus, kSession, kSessionInterface, "LockedHint", nullptr);
}

// "ignore-lock": Lock is answered, but no locker acts on it.
bool ignoreLock = false;

void RequestLock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    Print("lock requested at " +
          std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec));
    if (!ignoreLock) sd_bus_emit_signal(theBus, kSession, kSessionInterface, "Lock", "");
}

void RequestUnlock() {
    Print("unlock requested");
    sd_bus_emit_signal(theBus, kSession, kSessionInterface, "Unlock", "");
}

int Lock(sd_bus_message* message, void*, sd_bus_error*) {
    RequestLock();
    return sd_bus_reply_method_return(message, "");
}

int Unlock(sd_bus_message* message, void*, sd_bus_error*) {
    RequestUnlock();
    return sd_bus_reply_method_return(message, "");
}

// LockSession and UnlockSession take a session id ("" for the caller's);
// there is one session.
int LockSession(sd_bus_message* message, void* data, sd_bus_error* error) {
    return Lock(message, data, error);
}

int UnlockSession(sd_bus_message* message, void* data, sd_bus_error* error) {
    return Unlock(message, data, error);
}

int SetLockedHint(sd_bus_message* message, void*, sd_bus_error*) {
    int value = 0;
    const int r = sd_bus_message_read(message, "b", &value);
    if (r < 0) return r;
    Print(value ? "hint locked" : "hint unlocked");
    SetLocked(value ? 1 : 0);
    return sd_bus_reply_method_return(message, "");
}

int SetIdleHint(sd_bus_message* message, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "");
}

// An inhibitor lock: the caller's end of a pipe, held until it closes it
// (nothing here waits on it: the stand-in never suspends).
int Inhibit(sd_bus_message* message, void*, sd_bus_error*) {
    const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
    int r = sd_bus_message_read(message, "ssss", &what, &who, &why, &mode);
    if (r < 0) return r;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) < 0) return -errno;
    Print(std::string("inhibit ") + what + " " + mode);
    r = sd_bus_reply_method_return(message, "h", ends[1]);
    close(ends[1]);
    close(ends[0]);
    return r;
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetSession", "s", "o", GetSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSessionByPID", "u", "o", GetSessionByPID, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("LockSession", "s", "", LockSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnlockSession", "s", "", UnlockSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Inhibit", "ssss", "h", Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("BlockInhibited", "s", GetBlockInhibited, 0, 0),
    SD_BUS_SIGNAL("PrepareForSleep", "b", 0),
    SD_BUS_VTABLE_END};

const sd_bus_vtable kSessionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("LockedHint", "b", GetLocked, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("Active", "b", GetTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", GetId, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Class", "s", GetClass, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("Lock", "", "", Lock, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Unlock", "", "", Unlock, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetLockedHint", "b", "", SetLockedHint, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetIdleHint", "b", "", SetIdleHint, SD_BUS_VTABLE_UNPRIVILEGED),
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
    for (const char* path : {kSession, "/org/freedesktop/login1/session/auto",
                             "/org/freedesktop/login1/session/self"}) {
        if (r >= 0)
            r = sd_bus_add_object_vtable(bus, nullptr, path, kSessionInterface, kSessionVtable,
                                         nullptr);
    }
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
             if (line == "unlock") RequestUnlock();
             return std::string(locked ? "locked" : "unlocked");
         }});
}
