// How input in a monitor cover reaches the saver window: plain arithmetic,
// shared by every platform so it can be tested. (Where the picture goes in a
// cover is geometry/Letterbox.h, the rule every scaled copy of the page keeps.)
#pragma once

#include <cstdint>

// A position packed as mouse messages carry it: x in the low 16 bits and y in
// the high 16 bits, each as a 16-bit two's complement number.
uint32_t PackedPosition(int x, int y);
