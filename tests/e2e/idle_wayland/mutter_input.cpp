// mutter_input: real input in a Mutter session without a seat of devices,
// through Mutter's remote desktop interface on the session bus: a short
// pointer motions and a Shift key press and release. What the saver and the
// idle monitor see is the same as a user's input. The session's virtual
// devices come and go with it: clients are given time to take them up before
// the input, and to read it before they go. Exits 1, saying why, where
// Mutter refuses.
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* busName = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* sessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr unsigned leftShift = 42;  // an evdev key code

bool Check(int result, sd_bus_error& error, const char* what) {
    if (result >= 0) return true;
    std::fprintf(stderr, "mutter_input: %s: %s\n", what,
                 error.message ? error.message : std::strerror(-result));
    return false;
}

}  // namespace

int main() {
    sd_bus* bus = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        std::fprintf(stderr, "mutter_input: no session bus\n");
        return 1;
    }
    const char* path = nullptr;
    int result = sd_bus_call_method(bus, busName, "/org/gnome/Mutter/RemoteDesktop", busName,
                                    "CreateSession", &error, &reply, "");
    if (result >= 0) result = sd_bus_message_read(reply, "o", &path);
    if (!Check(result, error, "CreateSession")) return 1;
    const std::string session = path;
    sd_bus_message_unref(reply);
    // The session lives as long as this connection: everything on it.
    bool ok = Check(sd_bus_call_method(bus, busName, session.c_str(), sessionInterface, "Start",
                                       &error, nullptr, ""),
                    error, "Start");
    usleep(1000000);
    // The first motion brings the pointer into the window; the next ones
    // move it over it.
    for (int step = 0; ok && step < 4; ++step) {
        ok = Check(
            sd_bus_call_method(bus, busName, session.c_str(), sessionInterface,
                               "NotifyPointerMotionRelative", &error, nullptr, "dd", 40.0, 30.0),
            error, "NotifyPointerMotionRelative");
        usleep(200000);
    }
    for (int pressed : {1, 0}) {
        ok = ok && Check(sd_bus_call_method(bus, busName, session.c_str(), sessionInterface,
                                            "NotifyKeyboardKeycode", &error, nullptr, "ub",
                                            leftShift, pressed),
                         error, "NotifyKeyboardKeycode");
        usleep(200000);
    }
    usleep(500000);
    sd_bus_call_method(bus, busName, session.c_str(), sessionInterface, "Stop", nullptr, nullptr,
                       "");
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
    return ok ? 0 : 1;
}
