// The presenter keeps the latest page and palette and turns them into RGBA
// pixels once, when flushed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/web/CanvasPresenter.h"

namespace {

struct Shown {
    std::vector<unsigned char> rgba;
    int width = 0;
    int height = 0;
    int lit = 0;
};
std::vector<Shown> shown;

}  // namespace

// The page's script, as the presenter sees it.
extern "C" void glimmora_page_show(const unsigned char* rgba, int width, int height, int lit) {
    shown.push_back(
        Shown{std::vector<unsigned char>(rgba, rgba + 4 * width * height), width, height, lit});
}

namespace {

using glimmora::platform::PageView;
using glimmora::web::CanvasPresenter;

class CanvasPresenterTest : public testing::Test {
  protected:
    void SetUp() override {
        shown.clear();
        for (int i = 0; i < 256; ++i) {
            palette[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                                      static_cast<BYTE>(i / 2), 0x55};
        }
    }
    PALETTEENTRY palette[256];
};

TEST_F(CanvasPresenterTest, ShowsEachPixelThroughThePaletteOpaque) {
    // A page of 3 x 2 with rows 5 bytes apart; the bytes past the width are
    // not part of the picture.
    const BYTE pixels[] = {0, 1, 254, 99, 99, 255, 128, 7, 99, 99};
    CanvasPresenter presenter;
    presenter.Present(PageView{pixels, 5, 3, 2}, palette);
    presenter.Flush();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].width, 3);
    ASSERT_EQ(shown[0].height, 2);
    const int expected[] = {0, 1, 254, 255, 128, 7};
    for (int i = 0; i < 6; ++i) {
        const int index = expected[i];
        EXPECT_EQ(shown[0].rgba[4 * i], index) << i;
        EXPECT_EQ(shown[0].rgba[4 * i + 1], 255 - index) << i;
        EXPECT_EQ(shown[0].rgba[4 * i + 2], index / 2) << i;
        EXPECT_EQ(shown[0].rgba[4 * i + 3], 255) << i;
    }
    EXPECT_EQ(presenter.FramesShown(), 1);
}

TEST_F(CanvasPresenterTest, ShowsOnlyTheLatestOnceAndNothingWhenNothingChanged) {
    BYTE pixels[4] = {1, 2, 3, 4};
    CanvasPresenter presenter;
    presenter.Flush();
    EXPECT_TRUE(shown.empty());
    presenter.Present(PageView{pixels, 2, 2, 2}, palette);
    pixels[0] = 9;
    palette[9].peRed = 200;
    presenter.Present(PageView{pixels, 2, 2, 2}, palette);
    presenter.Flush();
    presenter.Flush();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rgba[0], 200);
}

TEST_F(CanvasPresenterTest, KeepsACopySoThePageMayChangeBeforeTheFlush) {
    BYTE pixels[4] = {10, 20, 30, 40};
    CanvasPresenter presenter;
    presenter.Present(PageView{pixels, 2, 2, 2}, palette);
    pixels[0] = 50;  // drawn after the presentation: not shown until presented
    palette[10].peRed = 1;
    presenter.Flush();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rgba[0], 10);
}

// The page times its first lit picture by this mark: black through the
// palette (opaque as it is) is not lit; one pixel of any colour is.
TEST_F(CanvasPresenterTest, SaysWhetherAnyPixelIsLit) {
    struct Case {
        BYTE red, green, blue;
        int lit;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, 0, 1}, Case{0, 1, 0, 1}, Case{0, 0, 1, 1}}) {
        for (PALETTEENTRY& entry : palette) entry = PALETTEENTRY{0, 0, 0, 0};
        palette[3] = PALETTEENTRY{c.red, c.green, c.blue, 0};
        const BYTE pixels[4] = {1, 2, 1, 3};
        CanvasPresenter presenter;
        shown.clear();
        presenter.Present(PageView{pixels, 2, 2, 2}, palette);
        presenter.Flush();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].lit, c.lit) << int(c.red) << "," << int(c.green) << "," << int(c.blue);
    }
}

TEST_F(CanvasPresenterTest, AnEmptyPageIsNotShown) {
    CanvasPresenter presenter;
    presenter.Present(PageView{nullptr, 640, 640, 480}, palette);
    const BYTE pixel = 1;
    presenter.Present(PageView{&pixel, 0, 0, 0}, palette);
    presenter.Flush();
    EXPECT_TRUE(shown.empty());
}

}  // namespace
