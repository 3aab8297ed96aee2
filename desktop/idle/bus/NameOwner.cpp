#include "desktop/idle/bus/NameOwner.h"

#include "desktop/idle/bus/BusCall.h"
#include "desktop/idle/bus/BusDriver.h"

namespace glimmora::idle {

bool NameOwner::Sent(sd_bus* bus, sd_bus_message* message) {
    const char* sender = sd_bus_message_get_sender(message);
    if (sender == nullptr) return false;
    if (owner_ != sender) {
        sd_bus_message* reply = nullptr;
        const char* owner = nullptr;
        if (CallWithin(bus, kQuickAnswerUsec, kBusDriver, "/org/freedesktop/DBus", kBusDriver,
                       "GetNameOwner", &reply, nullptr, "s", name_) >= 0 &&
            sd_bus_message_read(reply, "s", &owner) >= 0 && owner != nullptr)
            owner_ = owner;
        sd_bus_message_unref(reply);
    }
    return owner_ == sender;
}

}  // namespace glimmora::idle
