// The page as the compositor takes it: XRGB pixels through the palette, and
// the letterboxed copy the program makes where the compositor cannot scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/Letterbox.h"
#include "platform/wayland/PageConversion.h"

namespace {

using glimmora::Letterbox;
using glimmora::Rect;
using glimmora::platform::PageView;
using glimmora::wayland::ConvertPage;
using glimmora::wayland::DrawLetterboxed;
using glimmora::wayland::LookupOf;
using glimmora::wayland::PixelLookup;

// A palette where entry i is (i, 255 - i, i / 2): every index distinct.
PixelLookup TestLookup() {
    PALETTEENTRY palette[256];
    for (int i = 0; i < 256; ++i) {
        palette[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                                  static_cast<BYTE>(i / 2), 0};
    }
    return LookupOf(palette);
}

std::uint32_t At(const std::vector<std::uint32_t>& pixels, int width, int x, int y) {
    return pixels[static_cast<size_t>(y) * width + x];
}

TEST(PageConversion, PaletteEntriesBecomeOpaqueXrgbWithBlueLowest) {
    PALETTEENTRY palette[256] = {};
    palette[7] = PALETTEENTRY{0x12, 0x34, 0x56, 0x04};  // the flags byte is not a colour
    const PixelLookup lookup = LookupOf(palette);
    EXPECT_EQ(lookup.pixel[7], 0xFF123456u);
    EXPECT_EQ(lookup.pixel[0], 0xFF000000u) << "black, opaque where the unused byte is alpha";
}

TEST(PageConversion, RowsFollowThePitchOfThePageAndTheStrideOfTheBuffer) {
    // A 3 x 2 page in rows of 5 bytes, into a buffer with rows of 4 pixels.
    const BYTE bytes[] = {1, 2, 3, 99, 99, 4, 5, 6, 99, 99};
    const PageView page{bytes, 5, 3, 2};
    std::vector<std::uint32_t> buffer(8, 0xDEADBEEF);
    const PixelLookup lookup = TestLookup();
    ConvertPage(page, lookup, reinterpret_cast<std::uint8_t*>(buffer.data()), 16);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(At(buffer, 4, x, y), lookup.pixel[bytes[y * 5 + x]]) << x << "," << y;
        }
        EXPECT_EQ(At(buffer, 4, 3, y), 0xDEADBEEFu) << "past the page's width, row " << y;
    }
}

// Each shown pixel takes the page pixel under its centre; outside the
// letterboxed place everything is exactly black.
void ExpectLetterboxed(int pageWidth, int pageHeight, int width, int height) {
    SCOPED_TRACE(testing::Message()
                 << pageWidth << "x" << pageHeight << " in " << width << "x" << height);
    std::vector<BYTE> bytes(static_cast<size_t>(pageWidth) * pageHeight);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(1 + i % 254);
    const PageView page{bytes.data(), pageWidth, pageWidth, pageHeight};
    const PixelLookup lookup = TestLookup();
    std::vector<std::uint32_t> buffer(static_cast<size_t>(width) * height, 0xFFFFFFFF);
    DrawLetterboxed(page, lookup, reinterpret_cast<std::uint8_t*>(buffer.data()), width, height,
                    width * 4);
    const Rect place = Letterbox(pageWidth, pageHeight, width, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t expected = 0xFF000000;  // black
            if (x >= place.x && x < place.x + place.width && y >= place.y &&
                y < place.y + place.height) {
                const double centreX = (x - place.x + 0.5) * pageWidth / place.width;
                const double centreY = (y - place.y + 0.5) * pageHeight / place.height;
                expected = lookup.pixel[bytes[static_cast<size_t>(centreY) * pageWidth +
                                              static_cast<size_t>(centreX)]];
            }
            if (At(buffer, width, x, y) != expected && ++wrong <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PageConversion, LetterboxedCopiesTakeThePixelUnderEachCentre) {
    struct Case {
        int pageWidth, pageHeight, width, height;
    } cases[] = {
        {4, 3, 8, 6},      // doubled, no bars
        {4, 3, 10, 6},     // bars left and right
        {4, 3, 8, 9},      // bars above and below
        {64, 48, 37, 29},  // shrunk, odd sizes
        {64, 48, 96, 48},  // wide output
        {4, 3, 4, 3},      // one to one
        {4, 3, 1, 1},      // one pixel: the page's middle
    };
    for (const Case& c : cases) ExpectLetterboxed(c.pageWidth, c.pageHeight, c.width, c.height);
}

}  // namespace
