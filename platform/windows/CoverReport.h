// For whoever checks or measures the monitor covers: with the environment
// variable GLIMMORA_COVER_REPORT set, a line (to the debugger and standard
// error) for every layout of the covers, and one every 100 ticks with the
// time their drawing took.
#pragma once

#include "platform/platform.h"

class CoverReport {
  public:
    // On when the environment asks for it and the system has a fine clock.
    void Start();
    bool On() const { return on_; }

    // Where the covers now are, in screen coordinates.
    void Layout(const RECT* areas, int count);

    // Around the drawing of one tick.
    void TickStarts();
    void TickEnds();

    // The timing not yet written, then off.
    void Finish();

  private:
    void WriteTiming();

    bool on_ = false;
    LARGE_INTEGER frequency_ = {};
    LARGE_INTEGER tickStart_ = {};
    LONGLONG sum_ = 0;
    LONGLONG longest_ = 0;
    int ticks_ = 0;
};
