// The clock the tests drive, as `glimmora-render animate` runs the engine:
// it starts at the seed, stands still while the program works except that
// every timeGetTime call moves it on by one millisecond (the renderer reads
// the clock once a row, so a row costs 1 ms and a 29 ms budget draws 29
// rows whatever the machine's speed), and a wait for the timer moves it on
// to the timer's time at once.
//
// Ticks are handed out by the test: the program runs the ticks granted so
// far and then stands still, its picture shown, until more are granted.
//
// It watches the program's calls through the core's call observer, so it is
// in place only in the simulated mode.
#pragma once

#include <cstddef>

#include "platform/core/CallTrace.h"

namespace glimmora::web {

class SimulatedClock final : public platform::CallObserver {
  public:
    void Start(DWORD at);
    DWORD Now() const { return now_; }
    void Advance(DWORD milliseconds) { now_ += milliseconds; }

    // Timer messages the program has handled since Start.
    int TicksDone() const { return ticksDone_; }
    int TicksGranted() const { return ticksGranted_; }
    void Grant(int ticks);

    // CallObserver.
    bool Begin(const platform::CallRecord& call, long long* result, std::size_t* token) override;
    void End(std::size_t token, long long result) override;

  private:
    DWORD now_ = 0;
    int ticksDone_ = 0;
    int ticksGranted_ = 0;
};

}  // namespace glimmora::web
