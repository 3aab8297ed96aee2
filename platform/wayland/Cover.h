// The saver on one output: a surface that covers the output, black, and the
// page letterboxed on it.
//
// With wp_viewporter the compositor does the scaling: the cover's own surface
// shows one black pixel stretched over the output, and a subsurface shows
// the shared page buffer at the letterboxed place and size, so a tick costs
// the program the same whatever the outputs' sizes and number. Without it the
// program draws the letterboxed picture into a buffer of the output's size.
//
// The surface's role, which puts it on the output, is a layer surface above
// everything (LayerRole.cpp) or, without a layer shell, a full-screen window
// (ToplevelRole.cpp).
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/Rect.h"
#include "platform/wayland/PageConversion.h"
#include "platform/wayland/Session.h"
#include "platform/wayland/ShmBuffers.h"

struct wp_viewport;

namespace glimmora::wayland {

// What puts the cover's surface on its output; made and ended with the cover.
class CoverRole {
  public:
    virtual ~CoverRole() = default;
};

class Cover {
  public:
    // Covers `output`; the window's title names a full-screen window.
    Cover(Session& session, Output& output, const char* title);
    ~Cover();
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;

    Output& Where() const { return output_; }
    bool Owns(wl_surface* surface) const {
        return surface != nullptr && (surface == surface_ || surface == picture_);
    }
    // Configured, and the last picture it was given has been shown: it can
    // take the next one.
    bool Ready() const { return configured_ && frame_ == nullptr && !closed_; }
    // Ready, or soon: its last picture went out less than `patience`
    // milliseconds before `now` (Milliseconds()). An output switched off or
    // hidden never answers, and stops being waited for.
    bool Showing(std::uint32_t now, std::uint32_t patience) const {
        return Ready() || (configured_ && !closed_ && now - frameSent_ < patience);
    }
    bool Closed() const { return closed_; }

    // The page buffer, scaled by the compositor (with wp_viewporter).
    void Show(ShmBuffers::Buffer& page);
    // The page scaled by the program into a buffer of the cover's own.
    void ShowScaled(const platform::PageView& page, const PixelLookup& lookup);
    // The page's size changed: the picture's place follows.
    void Relayout() { Layout(); }

    // From the role: the size the compositor gives (0: the cover chooses),
    // already acknowledged; and the compositor's word that it is gone.
    void Configure(int width, int height);
    void Close() { closed_ = true; }
    // From the frame callback: the last picture is on the screen.
    void FrameShown();

  private:
    void Layout();
    void RequestFrame(wl_surface* surface);

    Session& session_;
    Output& output_;
    wl_surface* surface_ = nullptr;  // the cover itself: black, the output's size
    wl_surface* picture_ = nullptr;  // the page, at its letterboxed place
    wl_subsurface* subsurface_ = nullptr;
    wp_viewport* backgroundViewport_ = nullptr;
    wp_viewport* pictureViewport_ = nullptr;
    std::unique_ptr<CoverRole> role_;
    wl_callback* frame_ = nullptr;
    std::uint32_t frameSent_ = 0;  // when frame_ was asked for (milliseconds)
    ShmBuffers scaled_;            // without wp_viewporter: the picture at the output's size
    int width_ = 0, height_ = 0;   // in the surface's own (logical) units
    Rect place_{0, 0, 0, 0};       // the picture's, in the same units
    int scale_ = 1;                // buffer pixels per unit, without wp_viewporter
    bool configured_ = false;
    bool closed_ = false;
};

// Roles (LayerRole.cpp, ToplevelRole.cpp). Each sets its surface up and makes
// the first commit; its configure events reach Cover::Configure.
std::unique_ptr<CoverRole> MakeLayerRole(Session& session, Cover& cover, wl_surface* surface,
                                         wl_output* output);
std::unique_ptr<CoverRole> MakeToplevelRole(Session& session, Cover& cover, wl_surface* surface,
                                            wl_output* output, const char* title);

}  // namespace glimmora::wayland
