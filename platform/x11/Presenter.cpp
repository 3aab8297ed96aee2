/*
 * Keeps one window's picture up to date by splitting the work in two: Show converts into the
 * scaler's picture and marks it pending, and Flush sends it and clears the mark. The places are
 * worked out from the areas and the page size, and kept until either changes.
 */
#include "platform/x11/Presenter.h"

#include <cstdlib>
#include <cstring>

#include "platform/x11/ClientScaler.h"
#include "platform/x11/ServerScaler.h"

namespace glimmora::x11 {

using linux_desktop::BuildLookup;
using linux_desktop::PixelFormat;
using linux_desktop::Supported;

namespace {

// Unset, empty and exactly "0" leave the server's scaling on; any other value refuses it.
bool ServerScalingRefused() {
    const char* refused = std::getenv("GLIMMORA_NO_XRENDER");
    return refused != nullptr && *refused != '\0' && std::strcmp(refused, "0") != 0;
}

}  // namespace

Presenter::Presenter(Display* display, Window window, Visual* visual, int depth,
                     const PixelFormat& format)
    : target_{display, window, visual, depth, format, XCreateGC(display, window, 0, nullptr)} {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes)) {
        windowWidth_ = attributes.width;
        windowHeight_ = attributes.height;
    }
    areas_ = {Rect{0, 0, windowWidth_, windowHeight_}};
    if (!ServerScalingRefused()) scaler_ = ServerScaler::Make(target_);
    if (!scaler_) scaler_ = std::make_unique<ClientScaler>(target_);
}

Presenter::~Presenter() {
    // The scaler was made with a copy of target_, graphics context included, so it goes before the
    // context is freed.
    scaler_.reset();
    XFreeGC(target_.display, target_.gc);
}

void Presenter::Layout(int width, int height, const std::vector<Rect>& areas) {
    if (width == windowWidth_ && height == windowHeight_ && areas == areas_) return;
    windowWidth_ = width;
    windowHeight_ = height;
    areas_ = areas;
    pageWidth_ = pageHeight_ = 0;  // the places are made again at the next Show
    // A picture drawn for the old places must not be sent to the new ones.
    pending_ = false;
    XClearWindow(target_.display, target_.window);
}

void Presenter::Show(const platform::PageView& page, const PALETTEENTRY* palette) {
    if (page.pixels == nullptr || !Supported(target_.format)) return;
    if (page.width != pageWidth_ || page.height != pageHeight_) {
        places_ = PagePlacements(areas_, page.width, page.height);
        pageWidth_ = page.width;
        pageHeight_ = page.height;
    }
    if (places_.empty()) return;
    BuildLookup(target_.format, palette, lookup_);
    // A second Show before Flush simply replaces the first one's result.
    pending_ = scaler_->Draw(page, lookup_, places_);
}

void Presenter::Flush() {
    if (!pending_) return;
    pending_ = false;
    scaler_->Send(places_);
    XFlush(target_.display);
}

}  // namespace glimmora::x11
