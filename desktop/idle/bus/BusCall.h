// A method call that waits a bounded time. sd-bus waits 25 s by default; a
// service that hangs (logind under load, a session manager in a loop) would
// stop every idle decision for that long, and a video's Inhibit would wait
// behind it while the saver started. Calls to a well-known name never
// start the service: a missing service is an answer, not a reason to wait.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>

namespace glimmora::idle {

// How long a service gets to answer one of glimmora-idle's questions.
constexpr std::uint64_t kQuickAnswerUsec = 1000 * 1000;

// As sd_bus_call_method, with a limit and no activation. The reply, where
// given, is the caller's to unref; error may be null.
int CallWithin(sd_bus* bus, std::uint64_t usec, const char* destination, const char* path,
               const char* interface, const char* member, sd_bus_message** reply,
               sd_bus_error* error, const char* types, ...);

}  // namespace glimmora::idle
