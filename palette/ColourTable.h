// The twelve colours the bands blend between.
#pragma once

#include <cstdint>

// A colour as the display's COLORREF: 0x00BBGGRR, red in the low byte.
using ColourRef = uint32_t;

constexpr int ColourTableSize = 12;
extern const ColourRef ColourTable[ColourTableSize];

inline int RedOf(ColourRef c) { return static_cast<int>(c & 0xFF); }
inline int GreenOf(ColourRef c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int BlueOf(ColourRef c) { return static_cast<int>((c >> 16) & 0xFF); }
