// How a page reaches the places it is shown in a window: converted through
// the palette, scaled to each place and sent to the X server.
//
// Two ways: ServerScaler lets the server scale (XRender), so the program's
// work does not grow with the screen; ClientScaler scales in the program and
// sends a picture of each place's size, for servers without XRender.
#pragma once

#include "platform/x11/XHeaders.h"

#include <cstdint>
#include <vector>

#include "platform/linux_desktop/PixelConversion.h"

namespace glimmora::x11 {

// The window the pictures go to.
struct ScalerTarget {
    Display* display;
    Window window;
    Visual* visual;
    int depth;
    linux_desktop::PixelFormat format;
    GC gc;
};

class Scaler {
  public:
    virtual ~Scaler() = default;
    // Converts `page` through `lookup` for `places` (in the window's
    // coordinates) into the picture that is not on its way to the server.
    // False when nothing could be made.
    virtual bool Draw(const platform::PageView& page, const std::uint32_t lookup[256],
                      const std::vector<Rect>& places) = 0;
    // Sends what the last Draw made to every place; the next Draw writes the
    // other picture, so the one the server reads is never being written.
    virtual void Send(const std::vector<Rect>& places) = 0;
};

}  // namespace glimmora::x11
