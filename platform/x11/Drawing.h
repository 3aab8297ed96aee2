// Small drawing helpers shared by the windows and the message box.
#pragma once

#include "platform/x11/XHeaders.h"

#include <cstdint>

#include "platform/linux_desktop/PixelConversion.h"
#include "platform/linux_desktop/TextRaster.h"

namespace glimmora::x11 {

// The pixel layout of a visual; bitsPerPixel 0 when it is not true colour.
linux_desktop::PixelFormat FormatOf(Display* display, Visual* visual, int depth);

// A 0x00BBGGRR colour as a pixel of `format`.
unsigned long PixelOf(const linux_desktop::PixelFormat& format, std::uint32_t colour);

// Draws a rasterised line with its top-left corner at (x, y): ink pixels in
// `ink`, and when `opaque` the rest of its cells in `paper`.
void DrawMask(Display* display, Drawable target, GC gc, const linux_desktop::TextMask& mask, int x,
              int y, unsigned long ink, unsigned long paper, bool opaque);

}  // namespace glimmora::x11
