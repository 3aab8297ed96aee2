/*
 * Compares the sender field with kBusDriver as a whole string; a message without a sender is
 * refused.
 */
#include "desktop/idle/bus/BusDriver.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace glimmora::idle {

bool FromBusDriver(sd_bus_message* message) {
    const char* sender = sd_bus_message_get_sender(message);
    return sender != nullptr && std::strcmp(sender, kBusDriver) == 0;
}

}  // namespace glimmora::idle
