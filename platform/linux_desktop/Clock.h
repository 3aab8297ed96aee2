// The Linux back-ends' time: the program's clock, and the wait that paces
// the animation to the display. Used by X11 and Wayland alike.
//
// Needs no display server: the frame period comes from the caller.
#pragma once

#include <cstdint>

namespace glimmora::linux_desktop {

// Microseconds on the monotonic clock: from an arbitrary start, never going
// back when the system's time of day is set.
std::uint64_t MonotonicMicroseconds();

// Sleeps until the next whole multiple of `period` microseconds on that
// clock (at once for a period of 0). Xlib tells no moment of the display's
// frames, so the program keeps its own beat at the display's rate: every
// wait ends on the same grid, however long the tick before it took.
void SleepUntilNextFrame(std::uint64_t period);

// Sleeps `milliseconds` (a wait for events where there is no server).
void SleepMilliseconds(std::uint32_t milliseconds);

}  // namespace glimmora::linux_desktop
