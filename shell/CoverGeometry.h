// Where the picture goes in a monitor cover, and how input there reaches the
// saver window: plain arithmetic, shared by every platform so it can be tested.
#pragma once

#include <cstdint>

struct PictureRect {
    int x, y, width, height;
};

// The largest rectangle of the picture's aspect that fits the area, centred:
// bars left and right, or above and below, fill the rest.
PictureRect LetterboxIn(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);

// A position packed as mouse messages carry it: x in the low 16 bits and y in
// the high 16 bits, each as a 16-bit two's complement number.
uint32_t PackedPosition(int x, int y);
