/*
 * Reads one property as an int, either by asking the service through CallWithin or by walking a
 * signal already received. Both end at a variant read with a one-letter signature made from TYPE,
 * which must be a type sd-bus stores in an int.
 */
#include "desktop/idle/bus/Properties.h"

#include <cstring>

#include "desktop/idle/bus/BusCall.h"

namespace glimmora::idle {

int GetPropertyWithin(sd_bus* bus, std::uint64_t usec, const char* destination, const char* path,
                      const char* interface, const char* property, char type, int& value) {
    sd_bus_message* reply = nullptr;
    const char contents[] = {type, '\0'};
    int read = 0;
    int r = CallWithin(bus, usec, destination, path, "org.freedesktop.DBus.Properties", "Get",
                       &reply, nullptr, "ss", interface, property);
    if (r >= 0) r = sd_bus_message_read(reply, "v", contents, &read);
    sd_bus_message_unref(reply);
    // On failure the caller's value stays as it was.
    if (r >= 0) value = read;
    return r;
}

// Reads from the message's current position and moves it, so it must come before other reads of
// the body.
bool ChangedProperty(sd_bus_message* message, const char* interface, const char* property,
                     char type, int& value) {
    const char contents[] = {type, '\0'};
    const char* changed = nullptr;
    if (sd_bus_message_read(message, "s", &changed) < 0 || std::strcmp(changed, interface) != 0 ||
        sd_bus_message_enter_container(message, 'a', "{sv}") < 0)
        return false;
    bool found = false;
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(message, "s", &name) < 0) return false;
        if (std::strcmp(name, property) == 0) {
            if (sd_bus_message_read(message, "v", contents, &value) < 0) return false;
            found = true;
        } else if (sd_bus_message_skip(message, "v") < 0) {
            // An unwanted value must still be passed over, or the entry could not be closed.
            return false;
        }
        if (sd_bus_message_exit_container(message) < 0) return false;
    }
    return found;
}

}  // namespace glimmora::idle
