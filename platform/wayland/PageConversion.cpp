/*
 * Turns the palette-indexed page into 32-bit pixels in a buffer the caller owns. LookupOf prepares
 * the palette once, and its result goes to ConvertPage for a copy at the page's own size or to
 * DrawLetterboxed for a scaled one. Nothing is kept between calls, so a changed palette needs a
 * new lookup.
 */
#include "platform/wayland/PageConversion.h"

#include <algorithm>

#include "geometry/Letterbox.h"
#include "platform/linux_desktop/PixelConversion.h"

namespace glimmora::wayland {

namespace {

// wl_shm's XRGB8888 in memory: what a little-endian true-colour X visual is too.
const linux_desktop::PixelFormat kXrgb{};

}  // namespace

PixelLookup LookupOf(const PALETTEENTRY* palette) {
    PixelLookup lookup;
    linux_desktop::BuildLookup(kXrgb, palette, lookup.pixel);
    // An entry of 0x00123456 becomes 0xFF123456.
    for (std::uint32_t& pixel : lookup.pixel) pixel |= kOpaque;
    return lookup;
}

void ConvertPage(const platform::PageView& page, const PixelLookup& lookup, std::uint8_t* target,
                 int stride) {
    linux_desktop::ConvertPage(page, lookup.pixel, kXrgb, Rect{0, 0, page.width, page.height},
                               target, stride);
}

void DrawLetterboxed(const platform::PageView& page, const PixelLookup& lookup,
                     std::uint8_t* target, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * stride);
        std::fill(row, row + width, kOpaque);  // black
    }
    const Rect place = Letterbox(page.width, page.height, width, height);
    if (place.Empty()) return;
    // Four bytes a pixel: a place at x 240, y 0 starts 960 bytes in. The stride stays the whole
    // buffer's.
    std::uint8_t* corner = target + static_cast<std::ptrdiff_t>(place.y) * stride + place.x * 4;
    linux_desktop::ConvertPage(page, lookup.pixel, kXrgb, place, corner, stride);
}

}  // namespace glimmora::wayland
