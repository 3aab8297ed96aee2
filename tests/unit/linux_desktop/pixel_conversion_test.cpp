// Pages through palettes into true-colour pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/linux_desktop/PixelConversion.h"

namespace {

using glimmora::Rect;
using glimmora::linux_desktop::BuildLookup;
using glimmora::linux_desktop::ConvertPage;
using glimmora::linux_desktop::PackColour;
using glimmora::linux_desktop::PixelFormat;
using glimmora::linux_desktop::SampledPixel;
using glimmora::linux_desktop::ScaleStep;

TEST(PackColour, SpreadsEachChannelOverItsMask) {
    PixelFormat rgb888;  // the usual 32-bit layout
    PixelFormat rgb565{16, 0xF800, 0x07E0, 0x001F, false};
    PixelFormat bgr888{32, 0x000000FF, 0x0000FF00, 0x00FF0000, false};
    PixelFormat swapped{32, 0x00FF0000, 0x0000FF00, 0x000000FF, true};
    struct Case {
        PixelFormat format;
        std::uint8_t r, g, b;
        std::uint32_t expected;
    } cases[] = {
        {rgb888, 0, 200, 10, 0x0000C80A},     {rgb888, 255, 255, 255, 0x00FFFFFF},
        {rgb565, 255, 0, 0, 0xF800},          {rgb565, 0, 255, 0, 0x07E0},
        {rgb565, 0, 0, 255, 0x001F},          {rgb565, 128, 128, 128, 0x8410},
        {bgr888, 0x12, 0x34, 0x56, 0x563412}, {swapped, 0x12, 0x34, 0x56, 0x56341200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackColour(c.format, c.r, c.g, c.b), c.expected)
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

// A page whose pixel at (x, y) holds (x + 3 * y) mod 256, and a palette whose
// entry i is (i, 255 - i, i / 2): every shown pixel tells where it came from.
struct Fixture {
    std::vector<BYTE> pixels;
    glimmora::platform::PageView page{};
    PALETTEENTRY palette[256]{};
    std::uint32_t lookup[256]{};
    PixelFormat format;

    Fixture(int width, int height, LONG pitch) : pixels(static_cast<size_t>(pitch) * height, 0xEE) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) pixels[y * pitch + x] = static_cast<BYTE>(x + 3 * y);
        }
        page = {pixels.data(), pitch, width, height};
        for (int i = 0; i < 256; ++i) {
            palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                          static_cast<BYTE>(i / 2), 0};
        }
        BuildLookup(format, palette, lookup);
    }
    static std::uint32_t Shown(int index) {
        index &= 0xFF;
        return (std::uint32_t(index) << 16) | (std::uint32_t(255 - index) << 8) | (index / 2);
    }
};

TEST(ConvertPage, OneToOneHonoursBothPitches) {
    Fixture f(37, 5, 40);  // a width that is not a multiple of eight
    const long targetPitch = 4 * 41;
    std::vector<std::uint8_t> target(targetPitch * 5, 0);
    ConvertPage(f.page, f.lookup, f.format, Rect{0, 0, 37, 5}, target.data(), targetPitch);
    for (int y = 0; y < 5; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(target.data() + targetPitch * y);
        for (int x = 0; x < 37; ++x) ASSERT_EQ(row[x], Fixture::Shown(x + 3 * y)) << x << "," << y;
        EXPECT_EQ(row[37], 0u) << "wrote past the row";
    }
}

TEST(ConvertPage, WideRowsGiveTheSameAsTheLookupWhateverTheWidth) {
    // Rows of 64 pixels and more may go through the processor's vector unit;
    // every width must still give exactly lookup[index] in every pixel.
    for (int width : {64, 127, 200, 640}) {
        const int height = 3;
        Fixture f(width, height, width + 5);
        for (int i = 0; i < 256; ++i) f.lookup[i] = 0x9E3779B9u * (i + 1);  // all four bytes differ
        const long targetPitch = 4L * width + 12;
        std::vector<std::uint8_t> target(targetPitch * height, 0);
        ConvertPage(f.page, f.lookup, f.format, Rect{0, 0, width, height}, target.data(),
                    targetPitch);
        for (int y = 0; y < height; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(target.data() + targetPitch * y);
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(row[x], f.lookup[(x + 3 * y) & 0xFF]) << width << ": " << x << "," << y;
            }
            EXPECT_EQ(row[width], 0u) << "wrote past the row";
        }
    }
}

// The page pixel whose area holds the centre of shown pixel `shown`, a
// centre on a boundary taking the lower one: exact rational arithmetic.
int CentreRule(int pageSize, int shownSize, int shown) {
    long long numerator = (2LL * shown + 1) * pageSize;
    long long denominator = 2LL * shownSize;
    return static_cast<int>((numerator + denominator - 1) / denominator - 1);
}

TEST(SampledPixel, TakesThePagePixelHoldingTheCentre) {
    // The page's letterboxed sizes on common monitors (1024 x 768 to 4K) and
    // in a small preview. (Fixed point may pick the neighbour of a centre
    // within a hair of a boundary at some other sizes; the server's own
    // arithmetic is what SampledPixel copies, so that is no fault.)
    struct Case {
        int page, shown;
    } cases[] = {{640, 640},  {480, 480},  {640, 300},  {480, 225},  {640, 1024},
                 {480, 768},  {640, 1280}, {480, 960},  {640, 1440}, {480, 1080},
                 {640, 1920}, {480, 1440}, {640, 2880}, {480, 2160}};
    for (const Case& c : cases) {
        const int page = c.page, shown = c.shown;
        {
            const std::int32_t step = ScaleStep(page, shown);
            for (int i = 0; i < shown; ++i) {
                ASSERT_EQ(SampledPixel(step, i), CentreRule(page, shown, i))
                    << page << " shown as " << shown << ", pixel " << i;
            }
        }
    }
    EXPECT_EQ(ScaleStep(640, 640), 0x10000);  // the page's own size: one to one
    EXPECT_EQ(ScaleStep(640, 0), 0);
}

TEST(SampledPixel, NeverReadsPastThePage) {
    for (int page : {1, 7, 480, 640}) {
        for (int shown = 1; shown <= 4000; shown += 37) {
            EXPECT_LT(SampledPixel(ScaleStep(page, shown), shown - 1), page)
                << page << " shown as " << shown;
            EXPECT_GE(SampledPixel(ScaleStep(page, shown), 0), 0);
        }
    }
}

TEST(ConvertPage, ScalesByNearestNeighbour) {
    Fixture f(8, 6, 8);
    struct Case {
        int width, height;
    } cases[] = {{16, 12}, {12, 9}, {4, 3}, {13, 7}};
    for (const Case& c : cases) {
        std::vector<std::uint32_t> target(static_cast<size_t>(c.width) * c.height, 0);
        ConvertPage(f.page, f.lookup, f.format, Rect{0, 0, c.width, c.height},
                    reinterpret_cast<std::uint8_t*>(target.data()), 4L * c.width);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                int sx = CentreRule(8, c.width, x), sy = CentreRule(6, c.height, y);
                ASSERT_EQ(target[y * c.width + x], Fixture::Shown(sx + 3 * sy))
                    << c.width << "x" << c.height << " at " << x << "," << y;
            }
        }
    }
}

TEST(ConvertPage, WritesSixteenBitPixels) {
    Fixture f(9, 2, 9);
    PixelFormat rgb565{16, 0xF800, 0x07E0, 0x001F, false};
    BuildLookup(rgb565, f.palette, f.lookup);
    std::vector<std::uint16_t> target(9 * 2, 0);
    ConvertPage(f.page, f.lookup, rgb565, Rect{0, 0, 9, 2},
                reinterpret_cast<std::uint8_t*>(target.data()), 2 * 9);
    for (int i = 0; i < 18; ++i) {
        int index = (i % 9) + 3 * (i / 9);
        EXPECT_EQ(target[i], PackColour(rgb565, f.palette[index].peRed, f.palette[index].peGreen,
                                        f.palette[index].peBlue));
    }
}

}  // namespace
