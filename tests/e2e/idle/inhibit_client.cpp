// A stand-in for a video player: asks org.freedesktop.ScreenSaver to keep the
// session awake and holds its cookie for as long as the test wants.
//   inhibit_client          Inhibit, print the cookie, then one command a line
//                           on standard input: "uninhibit" gives the cookie
//                           back; end of input ends the client (its bus
//                           connection closes with it).
#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Call(sd_bus* bus, const char* method, sd_bus_message** reply, const char* types,
         uint32_t cookie, const char* application, const char* reason) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = 0;
    if (std::strcmp(types, "ss") == 0) {
        r = sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                               "org.freedesktop.ScreenSaver", method, &error, reply, types,
                               application, reason);
    } else {
        r = sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                               "org.freedesktop.ScreenSaver", method, &error, reply, types, cookie);
    }
    if (r < 0)
        std::fprintf(stderr, "inhibit_client: %s: %s\n", method,
                     error.message ? error.message : "failed");
    sd_bus_error_free(&error);
    return r;
}

}  // namespace

int main() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        std::fputs("inhibit_client: no session bus\n", stderr);
        return 1;
    }
    sd_bus_message* reply = nullptr;
    if (Call(bus, "Inhibit", &reply, "ss", 0, "inhibit_client", "a test film") < 0) return 1;
    uint32_t cookie = 0;
    if (sd_bus_message_read(reply, "u", &cookie) < 0) return 1;
    sd_bus_message_unref(reply);
    std::printf("cookie %u\n", cookie);
    std::fflush(stdout);

    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::strncmp(line, "uninhibit", 9) == 0) {
            if (Call(bus, "UnInhibit", nullptr, "u", cookie, nullptr, nullptr) < 0) return 1;
            std::puts("uninhibited");
            std::fflush(stdout);
        }
    }
    sd_bus_flush_close_unref(bus);
    return 0;
}
