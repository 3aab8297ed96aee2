// Where a picture goes in an area: as large as fits with its aspect kept,
// centred, bars around. One rule for every place the saver's page is shown
// scaled: X11 windows and monitors, Wayland outputs, the browser canvas and
// the windows that cover the other monitors on Windows.
#pragma once

#include <algorithm>

#include "geometry/Rect.h"

namespace glimmora {

// The picture is pictureWidth x pictureHeight, the area areaWidth x
// areaHeight; the result is in the area's coordinates, at least one pixel
// each way, or all zero when either size is empty.
inline Rect Letterbox(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) {
        return Rect{0, 0, 0, 0};
    }
    // Compare areaWidth / pictureWidth with areaHeight / pictureHeight exactly.
    const long long wide = static_cast<long long>(areaWidth) * pictureHeight;
    const long long tall = static_cast<long long>(areaHeight) * pictureWidth;
    int width, height;
    if (wide >= tall) {
        height = areaHeight;
        width = static_cast<int>(static_cast<long long>(pictureWidth) * areaHeight / pictureHeight);
    } else {
        width = areaWidth;
        height = static_cast<int>(static_cast<long long>(pictureHeight) * areaWidth / pictureWidth);
    }
    width = std::clamp(width, 1, areaWidth);
    height = std::clamp(height, 1, areaHeight);
    return Rect{(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

}  // namespace glimmora
