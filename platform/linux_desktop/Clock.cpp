/*
 * Reads the monotonic clock in microseconds and waits on it, either to the next multiple of a
 * frame period or for a plain number of milliseconds.
 */
#include "platform/linux_desktop/Clock.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace glimmora::linux_desktop {

std::uint64_t MonotonicMicroseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

void SleepUntilNextFrame(std::uint64_t period) {
    if (period == 0) return;
    // At 50000 with a period of 16667 the quotient is 2, so the wait ends at 50001. A call exactly
    // on a multiple waits one full period.
    std::uint64_t next = (MonotonicMicroseconds() / period + 1) * period;
    timespec until{static_cast<time_t>(next / 1000000u), static_cast<long>(next % 1000000u) * 1000};
    // An absolute time: a signal that cuts the sleep short costs nothing.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

void SleepMilliseconds(std::uint32_t milliseconds) {
    usleep(static_cast<useconds_t>(milliseconds) * 1000u);
}

}  // namespace glimmora::linux_desktop
