// Device contexts of windows: kept state, fonts and text lines.
#include <gtest/gtest.h>

#include "platform/headless/Headless.h"
#include "platform/platform.h"
#include "tests/unit/platform/HeadlessDisplay.h"

namespace {

using glimmora::testing::HeadlessTest;
namespace headless = glimmora::headless;

// Draws through the ordinary window calls and then reads what the headless back-end recorded in
// headless::TextDrawn(). Each test opens its window with OpenWith, whose class style decides
// whether colours and font outlast a second GetDC. They have to be set before TextOutA, because
// the record shows what was in force at that call. Refused calls are checked by their return
// values and by the record staying empty.
class GdiTest : public HeadlessTest {
  protected:
    static HWND OpenWith(UINT classStyle, const char* className) {
        WNDCLASSA windowClass{};
        windowClass.style = classStyle;
        windowClass.lpfnWndProc = glimmora::testing::PlainWindowProc;
        windowClass.lpszClassName = className;
        RegisterClassA(&windowClass);
        return CreateWindowExA(0, className, "Preview", WS_POPUP, 0, 0, 152, 112, NULL, NULL, NULL,
                               NULL);
    }
};

TEST_F(GdiTest, AWindowWithItsOwnDeviceContextKeepsColoursAndFont) {
    HWND window = OpenWith(CS_OWNDC, "Own");
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    HFONT font = CreateFontA(24, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH | FF_DONTCARE,
                             "Arial");
    ASSERT_NE(font, nullptr);
    EXPECT_NE(SelectObject(dc, font), nullptr);  // the default font comes back
    // The setters return the previous value, so these two lines also pin the defaults: white
    // behind black text.
    EXPECT_EQ(SetBkColor(dc, 0), RGB(255, 255, 255));
    EXPECT_EQ(SetTextColor(dc, 0x0AC800), RGB(0, 0, 0));
    EXPECT_EQ(GetDC(window), dc);
    // Fetches the context again instead of using dc, so the record below shows that the state
    // survived GetDC. The length 10 leaves out the terminating null.
    ASSERT_TRUE(TextOutA(GetDC(window), 18, 42, "glimmora 2", 10));

    ASSERT_EQ(headless::TextDrawn().size(), 1u);
    const headless::TextRecord& line = headless::TextDrawn()[0];
    EXPECT_FALSE(line.intoPage);
    EXPECT_EQ(line.window, window);
    EXPECT_EQ(line.text, "glimmora 2");
    EXPECT_EQ(line.x, 18);
    EXPECT_EQ(line.y, 42);
    EXPECT_EQ(line.fontHeight, 24);
    EXPECT_EQ(line.fontFace, "Arial");
    EXPECT_EQ(line.textColour, 0x0AC800u);
    EXPECT_EQ(line.backColour, 0u);
}

TEST_F(GdiTest, AWindowWithoutOneGetsAFreshDeviceContextEachTime) {
    HWND window = OpenWith(0, "Shared");
    // The colour goes to one context and the text to the next, so the recorded line is back at the
    // default black.
    SetTextColor(GetDC(window), 0x0AC800);
    TextOutA(GetDC(window), 0, 0, "x", 1);
    EXPECT_EQ(headless::TextDrawn()[0].textColour, RGB(0, 0, 0));
}

TEST_F(GdiTest, BadArgumentsAreRefused) {
    HDC nothing = reinterpret_cast<HDC>(0x1234);
    EXPECT_EQ(SetBkColor(nothing, 0), CLR_INVALID);
    EXPECT_EQ(SetTextColor(nothing, 0), CLR_INVALID);
    EXPECT_FALSE(TextOutA(nothing, 0, 0, "x", 1));
    EXPECT_EQ(SelectObject(nothing, GetStockObject(BLACK_BRUSH)), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x99)), nullptr);
    HWND window = OpenWith(CS_OWNDC, "Own");
    EXPECT_FALSE(TextOutA(GetDC(window), 0, 0, "x", -1));
    RECT rect{0, 0, 5, 5};
    EXPECT_EQ(FillRect(GetDC(window), &rect, reinterpret_cast<HBRUSH>(0x77)), 0);
    // The same call with a real brush succeeds, so the 0 above was due to the brush and not to the
    // context or rectangle.
    EXPECT_EQ(FillRect(GetDC(window), &rect, (HBRUSH)GetStockObject(BLACK_BRUSH)), 1);
    EXPECT_TRUE(headless::TextDrawn().empty());
}

}  // namespace
