// Turning palette indices into colours. A picture is coloured through a
// 256-entry palette, as on the saver's screen; for now the palette is a
// fixed smooth ramp (SmoothRamp). Commands obtain their palette from
// PictureColours(), the one place to switch to the engine's own palette.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/glimmora-render/Field.h"

struct Rgb {
    uint8_t r, g, b;
};

inline bool operator==(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

using Palette = std::array<Rgb, 256>;

// The fixed ramp: indices 1..254 run once around a smooth cycle of hues,
// colour(i) = 255 * (0.5 + 0.5 * cos(2 pi (t + phase))) per channel, with
// t = (i - 1) / 254 and the phases 0 (red), 1/3 (green) and 2/3 (blue),
// rounded to the nearest integer. The cycle closes, so 254 sits next to 1
// and a pattern's folds from 254 back to 1 show no seam, as intended.
// Index 0 is black and 255 white: no pattern yields them, so they stand out.
Palette SmoothRamp();

// The palette the picture commands colour with.
Palette PictureColours();

// An RGB picture, three bytes per pixel, rows from the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    RgbImage() = default;
    RgbImage(int w, int h, Rgb fill);
    void Set(int x, int y, Rgb c);
    Rgb Get(int x, int y) const;
};

// Every pixel of the field through the palette.
RgbImage ColourField(const IndexField& field, const Palette& palette);
