// Text lines through fontconfig and FreeType, without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux_desktop/TextRaster.h"

namespace {

using glimmora::linux_desktop::DrawIntoPage;
using glimmora::linux_desktop::MatchFontFile;
using glimmora::linux_desktop::RasteriseLine;
using glimmora::linux_desktop::TextMask;

// The request for Arial is expected to end at a Liberation Sans file, so this depends on the fonts
// and fontconfig rules of the machine: where another file is matched, the test fails and prints
// its path.
TEST(TextRaster, ArialIsTheMetricCompatibleSans) {
    std::string file = MatchFontFile("Arial");
    EXPECT_NE(file.find("LiberationSans"), std::string::npos) << file;
}

TEST(TextRaster, TheCellIsAsHighAsAskedAndTheLineHasInk) {
    for (int height : {12, 16, 24, 40}) {
        TextMask mask = RasteriseLine("Arial", height, "glimmora 2", 10);
        ASSERT_EQ(mask.height, height);
        EXPECT_GT(mask.ascent, height / 2);
        EXPECT_LT(mask.ascent, height);
        // Ten glyphs of a proportional face: wider than the cell is high,
        // narrower than ten full cells.
        EXPECT_GT(mask.width, height * 2) << height;
        EXPECT_LT(mask.width, height * 10) << height;
        int ink = 0, inkBelowBaseline = 0;
        // Rows from mask.ascent down lie below the baseline. Their ink is summed apart because
        // only the g of the text is counted on to reach there; a raster cut off at the baseline
        // would leave that sum at zero.
        for (int y = 0; y < mask.height; ++y) {
            for (int x = 0; x < mask.width; ++x) {
                ink += mask.At(x, y);
                if (y >= mask.ascent) inkBelowBaseline += mask.At(x, y);
            }
        }
        EXPECT_GT(ink, mask.width * mask.height / 12) << height;
        EXPECT_GT(inkBelowBaseline, 0) << "the descender of g";
    }
}

TEST(TextRaster, TheSecondOfTwoLinesIsWiderByItsOwnGlyphs) {
    TextMask one = RasteriseLine("Arial", 24, "glimmora", 8);
    TextMask two = RasteriseLine("Arial", 24, "glimmora 2", 10);
    EXPECT_GT(two.width, one.width);
    // The eight characters both lines share must give the same pixels, so added text may not shift
    // or reshape what stands before it. The shorter line's last two columns are not compared.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < one.width - 2; ++x)
            ASSERT_EQ(one.At(x, y), two.At(x, y)) << x << "," << y;
    }
    EXPECT_EQ(RasteriseLine("Arial", 24, "", 0).width, 0);
}

TEST(TextRaster, PagesGetInkAndPaperInsideTheCellsAndNothingElse) {
    // The pitch is six bytes more than the width. The 7 filled in beforehand must survive in those
    // bytes too, which shows a write past the row's end.
    const int width = 64, height = 40, pitch = 70;
    std::vector<BYTE> pixels(pitch * height, 7);
    glimmora::platform::PageBuffer page{pixels.data(), pitch, width, height};
    glimmora::platform::TextLine line{};
    line.x = 50;  // runs off the right edge: clipped
    line.y = 10;
    line.text = "Wm";
    line.length = 2;
    line.fontHeight = 24;
    line.fontFace = "Arial";
    line.opaque = true;
    DrawIntoPage(page, line, 200, 9);
    TextMask mask = RasteriseLine("Arial", 24, "Wm", 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < pitch; ++x) {
            BYTE got = pixels[y * pitch + x];
            // The cells start at (50, 10), so the page edge leaves them columns 50 to 63 at most,
            // and the font height of 24 gives them rows 10 to 33. Inside, an opaque line writes
            // 200 for ink and 9 for paper.
            bool inCells = x >= 50 && x < width && x - 50 < mask.width && y >= 10 && y < 34;
            BYTE want = !inCells ? 7 : (mask.At(x - 50, y - 10) ? 200 : 9);
            ASSERT_EQ(got, want) << x << "," << y;
        }
    }
}

}  // namespace
