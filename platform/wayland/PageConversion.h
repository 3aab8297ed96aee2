// The page as the compositor takes it: 32-bit XRGB pixels (wl_shm's
// XRGB8888, blue in the lowest byte), converted through the palette.
//
// ConvertPage makes the one copy a tick that every output shows (the
// compositor scales it); DrawLetterboxed is for a compositor that cannot
// scale (no wp_viewporter): the picture scaled by the program into a buffer
// the size of the output, exactly black around. Both are the pixel conversion
// the X11 back-end uses too (platform/linux_desktop/PixelConversion.h): the
// same lookup, the same vector code where the processor has it, the same
// nearest-neighbour rule.
#pragma once

#include <cstdint>

#include "platform/core/Backend.h"

namespace glimmora::wayland {

// The byte XRGB8888 leaves unused is set: a compositor may pass it on as
// alpha (weston's pixman renderer does, into its screenshots), and 0 there
// would make the picture transparent.
constexpr std::uint32_t kOpaque = 0xFF000000;

// XRGB8888 values of the 256 palette entries.
struct PixelLookup {
    std::uint32_t pixel[256];
};

PixelLookup LookupOf(const PALETTEENTRY* palette);

// Writes the page's pixels, through the lookup, into `target` (rows
// `stride` bytes apart, at least page.width pixels each).
void ConvertPage(const platform::PageView& page, const PixelLookup& lookup, std::uint8_t* target,
                 int stride);

// Fills a width x height buffer (rows `stride` bytes apart): the page
// letterboxed in it (glimmora::Letterbox), exactly black around.
void DrawLetterboxed(const platform::PageView& page, const PixelLookup& lookup,
                     std::uint8_t* target, int width, int height, int stride);

}  // namespace glimmora::wayland
