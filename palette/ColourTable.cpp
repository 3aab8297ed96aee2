#include "palette/ColourTable.h"

// Black appears twice on purpose: entry 0 is picked like any other, entry 11
// only on the rare largest draw, so black peaks stay uncommon but possible.
const ColourRef ColourTable[ColourTableSize] = {
    0x000000,  // black
    0x0000FF,  // red
    0x0080FF,  // orange
    0x00FFFF,  // yellow
    0x80FF00,  // spring green
    0xFFFF00,  // cyan
    0xFF8000,  // azure
    0xFF0000,  // blue
    0xFF0080,  // violet
    0xFF00FF,  // magenta
    0x8000FF,  // rose
    0x000000,  // black
};
