#include "platform/wayland/PageConversion.h"

#include <algorithm>
#include <vector>

#include "geometry/Letterbox.h"

namespace glimmora::wayland {

PixelLookup LookupOf(const PALETTEENTRY* palette) {
    PixelLookup lookup;
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& entry = palette[i];
        lookup.pixel[i] = kOpaque | static_cast<std::uint32_t>(entry.peRed) << 16 |
                          static_cast<std::uint32_t>(entry.peGreen) << 8 | entry.peBlue;
    }
    return lookup;
}

void ConvertPage(const platform::PageView& page, const PixelLookup& lookup, std::uint8_t* target,
                 int stride) {
    for (int y = 0; y < page.height; ++y) {
        const BYTE* from = page.pixels + static_cast<std::ptrdiff_t>(y) * page.pitch;
        auto* to =
            reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < page.width; ++x) to[x] = lookup.pixel[from[x]];
    }
}

void DrawLetterboxed(const platform::PageView& page, const PixelLookup& lookup,
                     std::uint8_t* target, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * stride);
        std::fill(row, row + width, kOpaque);  // black
    }
    const Rect place = Letterbox(page.width, page.height, width, height);
    if (place.Empty()) return;
    // The page column under the centre of each shown column: (2i + 1) / 2
    // shown pixels scaled back to the page.
    std::vector<int> columns(static_cast<size_t>(place.width));
    for (int i = 0; i < place.width; ++i) {
        columns[static_cast<size_t>(i)] =
            static_cast<int>((2LL * i + 1) * page.width / (2LL * place.width));
    }
    for (int i = 0; i < place.height; ++i) {
        const int row = static_cast<int>((2LL * i + 1) * page.height / (2LL * place.height));
        const BYTE* from = page.pixels + static_cast<std::ptrdiff_t>(row) * page.pitch;
        auto* to = reinterpret_cast<std::uint32_t*>(
                       target + static_cast<std::ptrdiff_t>(place.y + i) * stride) +
                   place.x;
        for (int x = 0; x < place.width; ++x)
            to[x] = lookup.pixel[from[columns[static_cast<size_t>(x)]]];
    }
}

}  // namespace glimmora::wayland
