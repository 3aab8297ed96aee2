// A copy in memory of the engine's two display pages, for presenters the
// display surfaces do not reach (the monitors beside the full-screen one on
// Windows). The renderer evaluates each row into the copy of the page it
// renders into and copies it on to the surface; every flip that succeeds
// swaps the roles of the two copies, so the visible copy always holds what
// the visible page holds. Nothing is copied until the engine is asked to keep
// them, and they always have the engine's field size.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/PageView.h"

class PagesInMemory {
  public:
    // Both copies black, the first one visible, as the display pages start.
    void Keep(int width, int height) {
        Drop();
        if (width <= 0 || height <= 0) return;
        const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        for (auto& page : pages_) page.assign(size, 0);
        width_ = width;
        height_ = height;
    }

    void Drop() {
        for (auto& page : pages_) std::vector<unsigned char>().swap(page);
        width_ = height_ = 0;
        shown_ = 0;
    }

    bool Kept() const { return width_ > 0; }

    // The copy of the visible page (hidden 0) or of the hidden one (hidden
    // 1), rows `width` bytes apart; null when nothing is kept.
    unsigned char* Copy(int hidden) {
        if (!Kept()) return nullptr;
        return pages_[hidden ? 1 - shown_ : shown_].data();
    }

    // A flip of the display pages succeeded.
    void Flipped() {
        if (Kept()) shown_ = 1 - shown_;
    }

    glimmora::platform::PageView Visible() const {
        if (!Kept()) return glimmora::platform::PageView{nullptr, 0, 0, 0};
        return glimmora::platform::PageView{pages_[shown_].data(), width_, width_, height_};
    }

  private:
    std::vector<unsigned char> pages_[2];
    int width_ = 0;
    int height_ = 0;
    int shown_ = 0;
};
