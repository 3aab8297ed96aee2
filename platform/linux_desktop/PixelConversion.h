// Turning an 8-bit page into the pixels of a true-colour screen: a 256-entry
// lookup table built from the palette and the pixel layout (an X visual's
// colour masks, or the XRGB of a Wayland buffer), and a nearest-neighbour
// scale that keeps the page's aspect (letterboxed).
//
// Nothing here talks to a display server, so all of it is tested on its own.
#pragma once

#include <cstdint>

#include "geometry/Letterbox.h"
#include "platform/core/Backend.h"

namespace glimmora::linux_desktop {

// How a pixel of the screen's visual is laid out in memory.
struct PixelFormat {
    int bitsPerPixel = 32;  // 32 or 16
    std::uint32_t redMask = 0x00FF0000;
    std::uint32_t greenMask = 0x0000FF00;
    std::uint32_t blueMask = 0x000000FF;
    bool swapBytes = false;  // the server's byte order differs from ours
};

// Whether the conversion can write pixels of this layout.
bool Supported(const PixelFormat& format);

// The pixel value of one colour: each 8-bit channel scaled to its mask.
std::uint32_t PackColour(const PixelFormat& format, std::uint8_t red, std::uint8_t green,
                         std::uint8_t blue);

// The pixel value of each of the 256 palette entries, ready to store.
void BuildLookup(const PixelFormat& format, const PALETTEENTRY* palette, std::uint32_t lookup[256]);

// Nearest-neighbour scaling as the X server's picture transforms do it, so
// a page scaled here and one scaled by the server show the same pixels.
// ScaleStep: the distance in page pixels from one shown pixel to the next,
// 16.16 fixed point, truncated so the last shown pixel never reads past the
// page. SampledPixel: the page pixel that shown pixel `shown` takes, the one
// holding its centre (a centre on a boundary takes the lower one).
std::int32_t ScaleStep(int pageSize, int shownSize);
int SampledPixel(std::int32_t step, int shown);

// Writes `page` through `lookup` into `target` (rows `targetPitch` bytes
// apart, `placement.width` x `placement.height` pixels, its top-left pixel
// at `target`), scaling each axis by nearest neighbour (SampledPixel).
void ConvertPage(const platform::PageView& page, const std::uint32_t lookup[256],
                 const PixelFormat& format, const Rect& placement, std::uint8_t* target,
                 long targetPitch);

}  // namespace glimmora::linux_desktop
