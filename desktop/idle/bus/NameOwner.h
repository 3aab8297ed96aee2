// Whether a signal came from the program that owns a well-known name now.
// Broadcast signals reach us only from their sender, but any program may
// send one to us directly with the same path, interface and member; the bus
// puts the true sender's unique name on it, which is what is compared.
#pragma once

#include <systemd/sd-bus.h>

#include <string>

namespace glimmora::idle {

// The unique name that owns NAME now, asked of the bus within a short limit;
// empty where nobody does or the bus cannot say.
std::string CurrentOwner(sd_bus* bus, const char* name);

class NameOwner {
  public:
    explicit NameOwner(const char* name) : name_(name) {}
    // True where MESSAGE's sender owns the name. A sender other than the
    // owner last seen makes it ask the bus again: the service may have
    // started again since.
    bool Sent(sd_bus* bus, sd_bus_message* message);

  private:
    const char* name_;
    std::string owner_;
};

}  // namespace glimmora::idle
