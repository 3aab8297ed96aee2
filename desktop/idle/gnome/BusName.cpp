/*
 * Asks the bus daemon who owns a name now, and builds the match rule that reports later changes of
 * owner. An empty result is the sign of failure, with the reason in why; on success why is left
 * untouched.
 */
#include "desktop/idle/gnome/BusName.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace glimmora::idle {

std::string BusNameOwner(sd_bus* bus, const char* name, std::string& why) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::string owner;
    // GetNameOwner, unlike a call to the name itself, activates nothing.
    int result =
        sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "GetNameOwner", &error, &reply, "s", name);
    const char* unique = nullptr;
    if (result >= 0) result = sd_bus_message_read(reply, "s", &unique);
    if (result >= 0 && unique) {
        owner = unique;
    } else if (sd_bus_error_has_name(&error, "org.freedesktop.DBus.Error.NameHasNoOwner")) {
        why = std::string(name) + " is not on the session bus";
    } else {
        // The bus's own message comes first; a failure without one, such as an unreadable reply,
        // is described from the negative errno in result.
        why = std::string("the session bus cannot say who owns ") + name + ": " +
              (error.message ? error.message : std::strerror(-result));
    }
    // unique points into the reply, so owner had to copy it before this.
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return owner;
}

std::string NameOwnerChangedMatch(const char* name) {
    return std::string(
               "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
               "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
           name + "'";
}

}  // namespace glimmora::idle
