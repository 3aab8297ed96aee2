/*
 * Copies a paletted page and its 256 colours into its own buffers, so the caller may redraw its
 * page before the colours are looked up. Several presents before one flush cost one conversion and
 * count as one frame. pending_ links the two halves: a copy sets it, and the flush that hands the
 * pixels over clears it.
 */
#include "platform/web/CanvasPresenter.h"

#include <cstring>

#include "platform/web/PageBridge.h"

namespace glimmora::web {

void CanvasPresenter::Present(const platform::PageView& page, const PALETTEENTRY* palette) {
    if (page.pixels == nullptr || page.width <= 0 || page.height <= 0) return;
    if (page.width != width_ || page.height != height_) {
        width_ = page.width;
        height_ = page.height;
        indices_.assign(static_cast<std::size_t>(width_) * height_, 0);
        rgba_.assign(indices_.size(), 0);
    }
    // Rows lie pitch bytes apart in the page but width_ apart here: with width 300 and pitch 304,
    // row 2 is read from 608 and written at 600.
    for (int y = 0; y < height_; ++y) {
        std::memcpy(&indices_[static_cast<std::size_t>(y) * width_],
                    page.pixels + static_cast<long>(y) * page.pitch,
                    static_cast<std::size_t>(width_));
    }
    // Bytes in memory R, G, B, A: the canvas's order whatever the byte order.
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t bytes[4] = {palette[i].peRed, palette[i].peGreen, palette[i].peBlue,
                                       255};
        std::memcpy(&colours_[i], bytes, sizeof bytes);
    }
    pending_ = true;
}

void CanvasPresenter::Flush() {
    if (!pending_) return;
    pending_ = false;
    const std::size_t count = indices_.size();
    // ORing the pixels together shows whether one is lit without a test on each.
    std::uint32_t any = 0;
    for (std::size_t i = 0; i < count; ++i) {
        rgba_[i] = colours_[indices_[i]];
        any |= rgba_[i];
    }
    // Alpha is 255 everywhere: a pixel is lit when its red, green or blue is.
    std::uint32_t opaque = 0;
    const std::uint8_t alphaOnly[4] = {0, 0, 0, 255};
    std::memcpy(&opaque, alphaOnly, sizeof opaque);
    const int lit = (any & ~opaque) != 0 ? 1 : 0;
    glimmora_page_show(reinterpret_cast<const unsigned char*>(rgba_.data()), width_, height_, lit);
    ++framesShown_;
}

}  // namespace glimmora::web
