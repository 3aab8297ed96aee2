/*
 * Turns 8-bit palette pages into 16- or 32-bit pixels and works out where a page fits in a window.
 * The costly part is done per colour, not per pixel: BuildLookup packs the 256 palette entries
 * through PackColour, byte swap included, and ConvertPage then only copies table entries. The
 * table must therefore be built for the same format ConvertPage is given, and again whenever the
 * palette changes. Letterbox is plain arithmetic, and its result can serve as the placement to
 * convert for.
 */
#include "platform/x11/PixelConversion.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace glimmora::x11 {

namespace {

// Counts the zero bits below the lowest set one: 0xF800 gives 11. A zero mask gives 32, which is
// no valid shift, so Scale returns before asking.
int LowestBit(std::uint32_t mask) {
    int bit = 0;
    while (bit < 32 && !(mask & (1u << bit))) ++bit;
    return bit;
}

int BitCount(std::uint32_t mask) {
    int count = 0;
    for (; mask; mask &= mask - 1) ++count;
    return count;
}

// An 8-bit channel value spread over the bits of `mask`, rounded.
std::uint32_t Scale(std::uint8_t value, std::uint32_t mask) {
    int bits = BitCount(mask);
    if (bits == 0) return 0;
    std::uint32_t top = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    // Adding 127 rounds to the nearest step. With mask 0xF800 the top is 31, so 128 gives (3968 +
    // 127) / 255 = 16, which lands at bit 11 as 0x8000.
    std::uint32_t scaled = static_cast<std::uint32_t>((value * static_cast<std::uint64_t>(top) + 127) / 255);
    return (scaled << LowestBit(mask)) & mask;
}

std::uint32_t Swap32(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

std::uint32_t Swap16(std::uint32_t v) {
    return ((v >> 8) & 0xFFu) | ((v << 8) & 0xFF00u);
}

// One row of the page, unscaled: the common case of a page as wide as its place.
template <typename Pixel>
void ConvertRow(const std::uint8_t* source, int width, const std::uint32_t lookup[256], Pixel* out) {
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        std::uint64_t eight;
        // The copy puts no alignment demand on the source. The lowest byte becomes the first
        // pixel, which relies on little-endian order.
        std::memcpy(&eight, source + i, 8);
        out[i] = static_cast<Pixel>(lookup[eight & 0xFF]);
        out[i + 1] = static_cast<Pixel>(lookup[(eight >> 8) & 0xFF]);
        out[i + 2] = static_cast<Pixel>(lookup[(eight >> 16) & 0xFF]);
        out[i + 3] = static_cast<Pixel>(lookup[(eight >> 24) & 0xFF]);
        out[i + 4] = static_cast<Pixel>(lookup[(eight >> 32) & 0xFF]);
        out[i + 5] = static_cast<Pixel>(lookup[(eight >> 40) & 0xFF]);
        out[i + 6] = static_cast<Pixel>(lookup[(eight >> 48) & 0xFF]);
        out[i + 7] = static_cast<Pixel>(lookup[eight >> 56]);
    }
    for (; i < width; ++i) out[i] = static_cast<Pixel>(lookup[source[i]]);
}

template <typename Pixel>
void ConvertRowScaled(const std::uint8_t* source, const int* columns, int width,
                      const std::uint32_t lookup[256], Pixel* out) {
    for (int i = 0; i < width; ++i) out[i] = static_cast<Pixel>(lookup[source[columns[i]]]);
}

template <typename Pixel>
void Convert(const platform::PageView& page, const std::uint32_t lookup[256],
             const Placement& placement, std::uint8_t* target, long targetPitch) {
    const int width = placement.width;
    const int height = placement.height;
    if (width <= 0 || height <= 0 || page.width <= 0 || page.height <= 0) return;
    const bool sameWidth = width == page.width;
    std::vector<int> columns;
    if (!sameWidth) {
        columns.resize(static_cast<size_t>(width));
        // Rounded down, a 640-wide page shown 1920 wide gives page column 1 for x = 5. As x stays
        // below width, the result stays inside the page.
        for (int x = 0; x < width; ++x) {
            columns[static_cast<size_t>(x)] =
                static_cast<int>(static_cast<long long>(x) * page.width / width);
        }
    }
    // No page row is -1, so the first row is converted before previousRow is read.
    int previousSource = -1;
    const std::uint8_t* previousRow = nullptr;
    const size_t rowBytes = sizeof(Pixel) * static_cast<size_t>(width);
    for (int y = 0; y < height; ++y) {
        int sourceY = static_cast<int>(static_cast<long long>(y) * page.height / height);
        std::uint8_t* row = target + targetPitch * y;
        if (sourceY == previousSource) {
            // A page row shown on several screen rows is converted once.
            std::memcpy(row, previousRow, rowBytes);
            continue;
        }
        const std::uint8_t* source = page.pixels + static_cast<long>(page.pitch) * sourceY;
        Pixel* out = reinterpret_cast<Pixel*>(row);
        if (sameWidth) {
            ConvertRow(source, width, lookup, out);
        } else {
            ConvertRowScaled(source, columns.data(), width, lookup, out);
        }
        previousSource = sourceY;
        previousRow = row;
    }
}

}  // namespace

bool Supported(const PixelFormat& format) {
    return (format.bitsPerPixel == 32 || format.bitsPerPixel == 16) && format.redMask &&
           format.greenMask && format.blueMask;
}

std::uint32_t PackColour(const PixelFormat& format, std::uint8_t red, std::uint8_t green,
                         std::uint8_t blue) {
    std::uint32_t pixel = Scale(red, format.redMask) | Scale(green, format.greenMask) |
                          Scale(blue, format.blueMask);
    // The masks describe the pixel before swapping, so the swap comes last.
    if (!format.swapBytes) return pixel;
    return format.bitsPerPixel == 16 ? Swap16(pixel) : Swap32(pixel);
}

void BuildLookup(const PixelFormat& format, const PALETTEENTRY* palette, std::uint32_t lookup[256]) {
    for (int i = 0; i < 256; ++i) {
        lookup[i] = PackColour(format, palette[i].peRed, palette[i].peGreen, palette[i].peBlue);
    }
}

Placement Letterbox(int pageWidth, int pageHeight, int windowWidth, int windowHeight) {
    if (pageWidth <= 0 || pageHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) {
        return Placement{0, 0, 0, 0};
    }
    // Compare windowWidth / pageWidth with windowHeight / pageHeight exactly.
    long long wide = static_cast<long long>(windowWidth) * pageHeight;
    long long tall = static_cast<long long>(windowHeight) * pageWidth;
    int width, height;
    // The tighter side fills the window. A 640x480 page in 1920x1080 compares 921600 with 691200,
    // so the height is 1080, the width 640 * 1080 / 480 = 1440, and the bars are 240 wide.
    if (wide >= tall) {
        height = windowHeight;
        width = static_cast<int>(static_cast<long long>(pageWidth) * windowHeight / pageHeight);
    } else {
        width = windowWidth;
        height = static_cast<int>(static_cast<long long>(pageHeight) * windowWidth / pageWidth);
    }
    // Rounding down can reach 0: a 1000x1 page in a 100x100 window gets height 100 / 1000. At
    // least one pixel is kept.
    width = std::clamp(width, 1, windowWidth);
    height = std::clamp(height, 1, windowHeight);
    return Placement{(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

// Only the placement's width and height count here; target must already point at its first pixel.
// Any depth other than 16 is written as 32-bit pixels, so check the format with Supported first.
void ConvertPage(const platform::PageView& page, const std::uint32_t lookup[256],
                 const PixelFormat& format, const Placement& placement, std::uint8_t* target,
                 long targetPitch) {
    if (page.pixels == nullptr || target == nullptr) return;
    if (format.bitsPerPixel == 16) {
        Convert<std::uint16_t>(page, lookup, placement, target, targetPitch);
    } else {
        Convert<std::uint32_t>(page, lookup, placement, target, targetPitch);
    }
}

}  // namespace glimmora::x11
