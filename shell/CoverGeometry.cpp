#include "shell/CoverGeometry.h"

PictureRect LetterboxIn(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight) {
    PictureRect rect{0, 0, areaWidth, areaHeight};
    if (areaWidth <= 0 || areaHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) {
        return PictureRect{0, 0, 0, 0};
    }
    // Compared as cross products, in 64 bits so no monitor size overflows.
    const int64_t wide = static_cast<int64_t>(areaWidth) * pictureHeight;
    const int64_t tall = static_cast<int64_t>(areaHeight) * pictureWidth;
    if (wide > tall) {
        rect.width = static_cast<int>(tall / pictureHeight);  // bars left and right
    } else {
        rect.height = static_cast<int>(wide / pictureWidth);  // bars above and below
    }
    rect.x = (areaWidth - rect.width) / 2;
    rect.y = (areaHeight - rect.height) / 2;
    return rect;
}

uint32_t PackedPosition(int x, int y) {
    return (static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16);
}
