/*
 * Asks the bus who owns a name and keeps the last answer, so a run of signals from one owner costs
 * one question.
 */
#include "desktop/idle/bus/NameOwner.h"

#include "desktop/idle/bus/BusCall.h"
#include "desktop/idle/bus/BusDriver.h"

namespace glimmora::idle {

std::string CurrentOwner(sd_bus* bus, const char* name) {
    sd_bus_message* reply = nullptr;
    const char* owner = nullptr;
    std::string found;
    if (CallWithin(bus, kQuickAnswerUsec, kBusDriver, "/org/freedesktop/DBus", kBusDriver,
                   "GetNameOwner", &reply, nullptr, "s", name) >= 0 &&
        sd_bus_message_read(reply, "s", &owner) >= 0 && owner != nullptr)
        found = owner;
    sd_bus_message_unref(reply);
    return found;
}

bool NameOwner::Sent(sd_bus* bus, sd_bus_message* message) {
    const char* sender = sd_bus_message_get_sender(message);
    if (sender == nullptr) return false;
    if (owner_ != sender) {
        const std::string owner = CurrentOwner(bus, name_);
        // No answer keeps the owner last seen, so one failed question does not make later signals
        // from that owner be refused.
        if (!owner.empty()) owner_ = owner;
    }
    return owner_ == sender;
}

}  // namespace glimmora::idle
