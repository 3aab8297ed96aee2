// A rectangle in whole pixels: on a screen, in a window or in a picture. The
// one rectangle type every presenter of the page shares.
#pragma once

namespace glimmora {

struct Rect {
    int x, y, width, height;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Rect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const Rect& other) const { return !(*this == other); }
};

}  // namespace glimmora
