// Shows the saver's page on the canvas: the page through its palette into
// RGBA pixels, then onto the canvas in the place the letterbox rule gives.
//
// The core presents whenever the shown page or its palette changes, which
// may be several times in one tick (the palette, a slice drawn into the
// visible page, a flip). Present only keeps what was presented; Flush turns
// the latest into pixels, once, when the program next waits.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Backend.h"

namespace glimmora::web {

class CanvasPresenter {
  public:
    void Present(const platform::PageView& page, const PALETTEENTRY* palette);
    // Shows what was presented since the last Flush, if anything was.
    void Flush();
    // Frames shown since the page started.
    int FramesShown() const { return framesShown_; }

  private:
    std::vector<std::uint8_t> indices_;  // width_ x height_, rows packed
    std::uint32_t colours_[256] = {};    // RGBA as the canvas lays it out in memory
    std::vector<std::uint32_t> rgba_;
    int width_ = 0;
    int height_ = 0;
    bool pending_ = false;
    int framesShown_ = 0;
};

}  // namespace glimmora::web
