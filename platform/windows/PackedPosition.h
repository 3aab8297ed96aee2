// How input in a monitor cover reaches the saver window: plain arithmetic,
// built on every platform so it can be tested.
#pragma once

#include <cstdint>

// A position packed as mouse messages carry it: x in the low 16 bits and y in
// the high 16 bits, each as a 16-bit two's complement number.
inline std::uint32_t PackedPosition(int x, int y) {
    return (static_cast<std::uint32_t>(x) & 0xFFFFu) |
           ((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16);
}
