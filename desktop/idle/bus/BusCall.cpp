/*
 * Builds the call step by step instead of through sd_bus_call_method, since the no-start flag and
 * the time limit have to be set on the way; r carries the first failure past the remaining steps.
 */
#include "desktop/idle/bus/BusCall.h"

#include <systemd/sd-bus.h>

#include <cstdarg>

namespace glimmora::idle {

int CallWithin(sd_bus* bus, std::uint64_t usec, const char* destination, const char* path,
               const char* interface, const char* member, sd_bus_message** reply,
               sd_bus_error* error, const char* types, ...) {
    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(bus, &call, destination, path, interface, member);
    if (r >= 0) r = sd_bus_message_set_auto_start(call, 0);
    if (r >= 0 && types != nullptr && *types != '\0') {
        va_list arguments;
        va_start(arguments, types);
        r = sd_bus_message_appendv(call, types, arguments);
        va_end(arguments);
    }
    if (r >= 0) r = sd_bus_call(bus, call, usec, error, reply);
    // Reached after a failure too; a null message is allowed here.
    sd_bus_message_unref(call);
    return r;
}

}  // namespace glimmora::idle
