// A round trip to the compositor with a time limit: a compositor that
// accepts the connection and never answers must not hold the saver, nor
// glimmora-idle, for ever. A library of its own (glimmora_wayland_round_trip)
// that needs only libwayland-client, so glimmora-idle links nothing else of
// the saver for it.
#pragma once

#include <wayland-client.h>

namespace glimmora::wayland {

enum class RoundTripResult { Answered, TimedOut, Failed };

// Sends what was asked so far and handles every event until the compositor
// has answered all of it, or `milliseconds` have passed.
RoundTripResult RoundTripWithin(wl_display* display, int milliseconds);

}  // namespace glimmora::wayland
