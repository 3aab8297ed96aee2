// Shows 8-bit pages in one window of a true-colour screen.
//
// Show() converts the page through the palette into the image that is not on
// its way to the server; Flush() sends it, once, when the program is about to
// wait. So however often a tick changes the palette or the page, the screen
// gets one upload per tick, and none when nothing changed. Two images take
// turns, so the one being written is never the one the server reads.
// Images live in shared memory (MIT-SHM) when the server offers it.
#pragma once

// Before any X header: X names event types with macros (Expose, KeyPress).
#include "platform/core/Backend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <vector>

#include "platform/core/Backend.h"
#include "platform/x11/PixelConversion.h"

namespace glimmora::x11 {

class Presenter {
  public:
    Presenter(Display* display, Window window, Visual* visual, int depth,
              const PixelFormat& format);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // The window's size changed.
    void Resize(int width, int height);
    void Show(const platform::PageView& page, const PALETTEENTRY* palette);
    // Sends the image made by the last Show, if any.
    void Flush();
    bool Pending() const { return pending_; }

  private:
    struct Image {
        XImage* image = nullptr;
        XShmSegmentInfo shm{};
        bool shared = false;
    };
    bool MakeImages(int width, int height);
    void FreeImages();

    Display* display_;
    Window window_;
    Visual* visual_;
    int depth_;
    PixelFormat format_;
    GC gc_;
    int windowWidth_ = 0, windowHeight_ = 0;
    Placement placement_{0, 0, 0, 0};
    Image images_[2];
    int next_ = 0;  // the image Show writes
    bool pending_ = false;
    bool sharedMemory_;
    std::uint32_t lookup_[256] = {};
};

}  // namespace glimmora::x11
