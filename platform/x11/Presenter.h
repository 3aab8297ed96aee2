// Shows 8-bit pages in one window of a true-colour screen: one copy in each
// of the window's picture areas (one per monitor the window spans), each
// letterboxed in its area, black around.
//
// Show() converts the page through the palette; Flush() sends it, once, when
// the program is about to wait. So however often a tick changes the palette
// or the page, the screen gets one update per tick, and none when nothing
// changed. The scaling is the X server's (XRender) where it can, else the
// program's; GLIMMORA_NO_XRENDER=1 asks for the program's (tests compare the two).
#pragma once

#include "platform/x11/XHeaders.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/linux_desktop/PixelConversion.h"
#include "platform/x11/MonitorLayout.h"
#include "platform/x11/Scaler.h"

namespace glimmora::x11 {

class Presenter {
  public:
    Presenter(Display* display, Window window, Visual* visual, int depth,
              const linux_desktop::PixelFormat& format);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // The window's size and where the copies go in it (PictureAreas). The
    // window is cleared when they change: the bars around the new places.
    void Layout(int width, int height, const std::vector<Rect>& areas);
    void Show(const platform::PageView& page, const PALETTEENTRY* palette);
    // Sends the picture made by the last Show, if any.
    void Flush();

  private:
    ScalerTarget target_;
    int windowWidth_ = 0, windowHeight_ = 0;
    std::vector<Rect> areas_;
    std::vector<Rect> places_;
    int pageWidth_ = 0, pageHeight_ = 0;  // the page places_ was made for
    std::unique_ptr<Scaler> scaler_;
    bool pending_ = false;
    std::uint32_t lookup_[256] = {};
};

}  // namespace glimmora::x11
