// A client of org.freedesktop.ScreenSaver for the tests, one deed per run:
//   bus_client inhibit APP REASON  Inhibit; print "cookie N name UNIQUE"; then
//                                  "uninhibit" on standard input gives the
//                                  cookie back; end of input ends the client
//   bus_client call METHOD [ARG]   one call (ARG: a boolean "true"/"false" for
//                                  SetActive, a cookie for UnInhibit); print
//                                  the answer, or "error NAME: MESSAGE"
//   bus_client flood N             Inhibit N times; print "taken K" and the
//                                  first refusal; hold them until input ends
//   bus_client forge CLIENT        send the name's owner, unicast, what only
//                                  the bus may say: CLIENT left the bus, and
//                                  org.freedesktop.ScreenSaver is lost
//   bus_client take                take org.freedesktop.ScreenSaver, replacing
//                                  its owner; print "owner"; leave at end of input
//   bus_client own NAME            own NAME and never answer (a hung service)
//                                  until input ends
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/ScreenSaver";

sd_bus* bus = nullptr;

void WaitForEndOfInput(void (*onLine)(const char*) = nullptr) {
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (onLine) onLine(line);
    }
}

void PrintError(const sd_bus_error& error, int r) {
    std::printf("error %s: %s\n", error.name ? error.name : "-",
                error.message ? error.message : std::strerror(-r));
}

uint32_t cookie = 0;

int Inhibit(const char* application, const char* reason) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus, kName, kPath, kName, "Inhibit", &error, &reply, "ss",
                                     application, reason);
    if (r < 0) {
        PrintError(error, r);
        sd_bus_error_free(&error);
        return r;
    }
    sd_bus_message_read(reply, "u", &cookie);
    sd_bus_message_unref(reply);
    return 0;
}

int Call(const char* method, const char* argument) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r = 0;
    if (std::strcmp(method, "SetActive") == 0) {
        r = sd_bus_call_method(bus, kName, kPath, kName, method, &error, &reply, "b",
                               argument && std::strcmp(argument, "true") == 0);
    } else if (std::strcmp(method, "UnInhibit") == 0) {
        r = sd_bus_call_method(bus, kName, kPath, kName, method, &error, &reply, "u",
                               static_cast<uint32_t>(std::strtoul(argument ? argument : "0",
                                                                  nullptr, 10)));
    } else {
        r = sd_bus_call_method(bus, kName, kPath, kName, method, &error, &reply, "");
    }
    if (r < 0) {
        PrintError(error, r);
        sd_bus_error_free(&error);
        return 1;
    }
    const char* signature = sd_bus_message_get_signature(reply, 1);
    if (std::strcmp(signature, "b") == 0) {
        int value = 0;
        sd_bus_message_read(reply, "b", &value);
        std::printf("%s\n", value ? "true" : "false");
    } else if (std::strcmp(signature, "u") == 0) {
        uint32_t value = 0;
        sd_bus_message_read(reply, "u", &value);
        std::printf("%u\n", value);
    } else {
        std::printf("done\n");
    }
    sd_bus_message_unref(reply);
    return 0;
}

// A signal as the bus driver would send it, sent to one destination.
int Forge(const char* destination, const char* member, const char* types, ...) {
    sd_bus_message* signal = nullptr;
    int r = sd_bus_message_new_signal(bus, &signal, "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      member);
    if (r >= 0) r = sd_bus_message_set_destination(signal, destination);
    if (r >= 0) {
        va_list arguments;
        va_start(arguments, types);
        r = sd_bus_message_appendv(signal, types, arguments);
        va_end(arguments);
    }
    if (r >= 0) r = sd_bus_send(bus, signal, nullptr);
    sd_bus_message_unref(signal);
    return r;
}

std::string OwnerOf(const char* name) {
    sd_bus_message* reply = nullptr;
    const char* owner = nullptr;
    std::string found;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "GetNameOwner", nullptr, &reply, "s",
                           name) >= 0 &&
        sd_bus_message_read(reply, "s", &owner) >= 0)
        found = owner;
    sd_bus_message_unref(reply);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || sd_bus_open_user(&bus) < 0) {
        std::fputs("bus_client: a deed and a session bus are needed\n", stderr);
        return 2;
    }
    const std::string deed = argv[1];
    const char* unique = nullptr;
    sd_bus_get_unique_name(bus, &unique);
    if (deed == "inhibit" && argc == 4) {
        if (Inhibit(argv[2], argv[3]) < 0) return 1;
        std::printf("cookie %u name %s\n", cookie, unique);
        std::fflush(stdout);
        WaitForEndOfInput([](const char* line) {
            if (std::strncmp(line, "uninhibit", 9) != 0) return;
            Call("UnInhibit", std::to_string(cookie).c_str());
            std::fflush(stdout);
        });
    } else if (deed == "call" && argc >= 3) {
        return Call(argv[2], argc > 3 ? argv[3] : nullptr);
    } else if (deed == "flood" && argc == 3) {
        const long count = std::strtol(argv[2], nullptr, 10);
        long taken = 0;
        bool refused = false;
        for (long i = 0; i < count; ++i) {
            if (Inhibit("flood", "again") == 0) {
                ++taken;
            } else if (!refused) {
                refused = true;  // the first refusal was printed
            }
            if (refused) break;
        }
        std::printf("taken %ld\n", taken);
        std::fflush(stdout);
        WaitForEndOfInput();
    } else if (deed == "forge" && argc == 3) {
        const std::string owner = OwnerOf(kName);
        if (owner.empty()) return 1;
        const char* client = argv[2];
        if (Forge(owner.c_str(), "NameOwnerChanged", "sss", client, client, "") < 0 ||
            Forge(owner.c_str(), "NameLost", "s", kName) < 0)
            return 1;
        sd_bus_flush(bus);
        std::printf("forged\n");
    } else if (deed == "take") {
        if (sd_bus_request_name(bus, kName, SD_BUS_NAME_REPLACE_EXISTING) <= 0) return 1;
        std::printf("owner\n");
        std::fflush(stdout);
        WaitForEndOfInput();
    } else if (deed == "own" && argc == 3) {
        if (sd_bus_request_name(bus, argv[2], 0) <= 0) return 1;
        std::printf("owner\n");
        std::fflush(stdout);
        WaitForEndOfInput();  // the bus is never read: no call is answered
    } else {
        std::fputs("bus_client: unknown deed\n", stderr);
        return 2;
    }
    sd_bus_flush_close_unref(bus);
    return 0;
}
