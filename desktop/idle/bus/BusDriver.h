// What the message bus itself says: a client's name gone, a name of ours
// lost or acquired. Any client may send a signal that looks like these to
// our unique name, and sd-bus's matches on sender='org.freedesktop.DBus' let
// such a unicast through; only the bus can put its own name in the sender
// field, so that field is what is believed.
#pragma once

struct sd_bus_message;

namespace glimmora::idle {

constexpr const char* kBusDriver = "org.freedesktop.DBus";

// True only for a message the bus itself sent.
bool FromBusDriver(sd_bus_message* message);

}  // namespace glimmora::idle
