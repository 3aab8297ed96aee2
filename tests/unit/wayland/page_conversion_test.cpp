// The page as the compositor takes it: XRGB pixels through the palette, and
// the letterboxed copy the program makes where the compositor cannot scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/Letterbox.h"
#include "platform/linux_desktop/PixelConversion.h"
#include "platform/wayland/PageConversion.h"

namespace {

using glimmora::Letterbox;
using glimmora::Rect;
using glimmora::linux_desktop::SampledPixel;
using glimmora::linux_desktop::ScaleStep;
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
    // Pages of 3 and of 130 pixels a row (wide enough for the vector code),
    // in rows of 2 more bytes, into buffers with one pixel more a row.
    for (int width : {3, 130}) {
        const int pitch = width + 2, stride = width + 1, height = 3;
        std::vector<BYTE> bytes(static_cast<size_t>(pitch) * height, 99);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) bytes[y * pitch + x] = static_cast<BYTE>(x * 7 + y);
        }
        const PageView page{bytes.data(), pitch, width, height};
        std::vector<std::uint32_t> buffer(static_cast<size_t>(stride) * height, 0xDEADBEEF);
        const PixelLookup lookup = TestLookup();
        ConvertPage(page, lookup, reinterpret_cast<std::uint8_t*>(buffer.data()), stride * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(At(buffer, stride, x, y), lookup.pixel[bytes[y * pitch + x]])
                    << width << " wide, " << x << "," << y;
            }
            EXPECT_EQ(At(buffer, stride, width, y), 0xDEADBEEFu) << "past the page, row " << y;
        }
    }
}

// Each shown pixel takes the page pixel under its centre, by the rule the
// X11 back-end and the X server share (linux_desktop::SampledPixel: a centre
// on a boundary takes the lower pixel); outside the letterboxed place everything
// is exactly black.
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
                const int column = SampledPixel(ScaleStep(pageWidth, place.width), x - place.x);
                const int row = SampledPixel(ScaleStep(pageHeight, place.height), y - place.y);
                expected = lookup.pixel[bytes[static_cast<size_t>(row) * pageWidth + column]];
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
