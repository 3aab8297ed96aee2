/*
 * Builds a fixed palette and turns index fields into RGB pictures by looking each pixel up in a
 * palette. SmoothRamp computes the colours and PictureColours hands them out; ColourField sizes a
 * picture to the field and fills it through Set.
 */
#include "tools/glimmora-render/Colouring.h"

#include <cmath>

namespace {

uint8_t RampChannel(double t, double phase) {
    const double twoPi = 6.283185307179586;
    const double level = 0.5 + 0.5 * std::cos(twoPi * (t + phase));
    // The cosine keeps level within 0..1, so the product rounds into 0..255 and fits the byte.
    return static_cast<uint8_t>(std::lround(255 * level));
}

}  // namespace

Palette SmoothRamp() {
    Palette palette{};
    palette[0] = {0, 0, 0};
    palette[255] = {255, 255, 255};
    for (int i = 1; i <= 254; ++i) {
        // Colour 1 has t = 0 and comes out as (255, 64, 64). Dividing by 254 leaves colour 254 one
        // step short of a full turn, so it does not duplicate colour 1.
        const double t = (i - 1) / 254.0;
        palette[i] = {RampChannel(t, 0.0), RampChannel(t, 1.0 / 3), RampChannel(t, 2.0 / 3)};
    }
    return palette;
}

Palette PictureColours() {
    return SmoothRamp();
}

RgbImage::RgbImage(int w, int h, Rgb fill)
    : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = fill.r;
        rgb[i + 1] = fill.g;
        rgb[i + 2] = fill.b;
    }
}

void RgbImage::Set(int x, int y, Rgb c) {
    // Clipping here lets callers draw past the edges; Get has no such check and needs coordinates
    // inside the picture.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

Rgb RgbImage::Get(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

RgbImage ColourField(const IndexField& field, const Palette& palette) {
    RgbImage image(field.width, field.height, Rgb{0, 0, 0});
    for (int y = 0; y < field.height; ++y) {
        for (int x = 0; x < field.width; ++x) image.Set(x, y, palette[field.At(x, y)]);
    }
    return image;
}
