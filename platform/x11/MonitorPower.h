// Whether the monitors are powered down (DPMS standby, suspend or off), for
// the back-end's question whether anything can be seen.
//
// The server does not tell when the monitors change state (libXext offers no
// notification), so the state is asked for: at most about every three
// seconds, which is also how often a saver that sleeps while they are off
// wakes up to ask again (each time a wake-up and the wait for the answer: well
// under one a second). Monitors usually come back on with input, which wakes
// the saver at once and ends it. A server without the extension has monitors
// that are always on.
//
// The extension's header declares BYTE and BOOL as X does, which clash with
// the program's own: only MonitorPower.cpp reads it, so this header names
// the display by Xlib's struct and needs no X header.
#pragma once

#include <cstdint>

struct _XDisplay;

namespace glimmora::x11 {

class MonitorPower {
  public:
    // How long a sleeping saver waits before it asks again (milliseconds).
    static constexpr std::uint32_t kAskAgain = 3000;

    // True when the monitors are powered down, as last asked (within the
    // last three seconds or so). False without a display.
    bool Off(_XDisplay* display);

  private:
    bool probed_ = false;
    bool available_ = false;
    bool off_ = false;
    std::uint64_t askedAt_ = 0;  // microseconds (MonotonicMicroseconds)
};

}  // namespace glimmora::x11
