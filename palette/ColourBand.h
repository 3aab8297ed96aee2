// One moving gradient of colour across the animated palette entries: a hill
// of slots, black at both ends, ramping up to a peak colour in the middle.
// Every tick the hill is rebuilt from the peak colour, the peak moves one
// step along a blend between two table colours, and the band drifts by one
// slot against the palette.
#pragma once

#include <cstdint>

#include "palette/ColourTable.h"

struct ColourSlot {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t unused;  // never written; keeps a slot four bytes wide
};

class ColourBand {
public:
    ColourBand();
    ~ColourBand() = default;

    void Advance();

    int halfWidth;        // ramp length on each side of the peak
    ColourRef fromColour;  // start of the current blend
    ColourRef toColour;    // end of the current blend
    int blendSteps;       // ticks one blend takes
    int blendPos;         // ticks of the current blend already done
    int offset;           // rotation against the palette, in slots
    int direction;        // +1 or -1, added to offset every tick
    int countdown;        // ticks until the direction is drawn again
    ColourSlot slots[256];  // 0..253 used; 254 and 255 are never touched
};
