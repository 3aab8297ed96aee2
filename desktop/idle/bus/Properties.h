// Reading properties: one asked within a limit, and one announced in a
// PropertiesChanged signal. Both for the basic types the daemon follows,
// booleans ('b') and integers ('i'), read as an int.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>

namespace glimmora::idle {

// INTERFACE's PROPERTY of TYPE from DESTINATION at PATH, asked within USEC;
// negative (an errno) where it could not be read.
int GetPropertyWithin(sd_bus* bus, std::uint64_t usec, const char* destination, const char* path,
                      const char* interface, const char* property, char type, int& value);

// True, with VALUE, where MESSAGE (a PropertiesChanged signal) names
// INTERFACE and carries PROPERTY of TYPE among the changed properties.
bool ChangedProperty(sd_bus_message* message, const char* interface, const char* property,
                     char type, int& value);

}  // namespace glimmora::idle
