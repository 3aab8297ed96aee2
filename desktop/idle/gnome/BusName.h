// Small questions to the session bus that both GNOME sources ask.
#pragma once

#include <string>

struct sd_bus;

namespace glimmora::idle {

// The unique name now owning a well-known name, e.g. ":1.42"; empty, with
// one line in why, when nobody owns it or the bus cannot say. Asking never
// starts a service.
std::string BusNameOwner(sd_bus* bus, const char* name, std::string& why);

// The match of the bus's announcement that a well-known name changed hands.
std::string NameOwnerChangedMatch(const char* name);

}  // namespace glimmora::idle
