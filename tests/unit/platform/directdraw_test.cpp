// DirectDraw over memory pages: locking, flipping, palettes, device contexts
// and reference counts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless/Headless.h"
#include "platform/platform.h"
#include "tests/unit/platform/HeadlessDisplay.h"

namespace {

using glimmora::testing::Display;
using glimmora::testing::HeadlessTest;
namespace headless = glimmora::headless;

// Drives a DirectDraw whose pages are plain memory and compares each answer with the bytes on the
// shown and hidden page. The main fixture opens a full display with a primary, a back buffer and a
// palette; the second starts with nothing, so its tests can walk through the set-up calls
// themselves. Pages get a pitch wider than their width and a known fill byte, which makes a write
// to the wrong place visible. Pages belong to the display and trade places on a flip, while the
// surface objects keep their roles.
constexpr LONG kWidePitch = 672;
// Differs from the pixel values the tests write, so finding it means the byte was not touched.
constexpr BYTE kSentinel = 0xEE;

class DirectDrawTest : public HeadlessTest {
  protected:
    // Pitch and fill must be set before OpenDisplay, because the pages created there take them on.
    void SetUp() override {
        HeadlessTest::SetUp();
        headless::SetPagePitch(kWidePitch);
        headless::SetPageFill(kSentinel);
        glimmora::testing::OpenDisplay(&display);
    }

    // A zeroed description with only dwSize set, the least that Lock accepts.
    static DDSURFACEDESC Description() {
        DDSURFACEDESC description{};
        description.dwSize = sizeof(description);
        return description;
    }

    // Writes `value` at (x, y) of a surface through a lock.
    static void Poke(LPDIRECTDRAWSURFACE surface, int x, int y, BYTE value) {
        // A failed ASSERT here leaves Poke only; the calling test goes on with the failure noted.
        DDSURFACEDESC description = Description();
        ASSERT_EQ(surface->Lock(NULL, &description, 0, NULL), DD_OK);
        // Rows are lPitch bytes apart, not 640: (1, 1) lies at 672 + 1 = 673.
        static_cast<BYTE*>(description.lpSurface)[y * description.lPitch + x] = value;
        ASSERT_EQ(surface->Unlock(NULL), DD_OK);
    }

    Display display;
};

TEST_F(DirectDrawTest, LockGivesTheWholePageWithItsPitch) {
    DDSURFACEDESC description = Description();
    ASSERT_EQ(display.back->Lock(NULL, &description, 0, NULL), DD_OK);
    EXPECT_EQ(description.dwSize, sizeof(DDSURFACEDESC));
    EXPECT_EQ(description.dwWidth, 640u);
    EXPECT_EQ(description.dwHeight, 480u);
    EXPECT_EQ(description.lPitch, kWidePitch);
    EXPECT_EQ(description.ddpfPixelFormat.dwRGBBitCount, 8u);
    EXPECT_TRUE(description.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8);
    EXPECT_TRUE(description.dwFlags & DDSD_PITCH);
    auto* pixels = static_cast<BYTE*>(description.lpSurface);
    // Fills row by row, because one block of 640 * 480 bytes would run into the 32 spare bytes
    // after each row.
    for (int y = 0; y < 480; ++y) std::memset(pixels + y * description.lPitch, 7, 640);
    ASSERT_EQ(display.back->Unlock(NULL), DD_OK);

    headless::PageView hidden = headless::HiddenPage();
    ASSERT_NE(hidden.pixels, nullptr);
    EXPECT_EQ(hidden.pitch, kWidePitch);
    // The first, second and last rows: a wrong pitch shows from the second row on and is largest
    // in the last.
    for (int y : {0, 1, 479}) {
        EXPECT_EQ(headless::PixelAt(hidden, 0, y), 7);
        EXPECT_EQ(headless::PixelAt(hidden, 639, y), 7);
        EXPECT_EQ(headless::PixelAt(hidden, 640, y), kSentinel);  // beyond the width
        // Column 671 is the last spare byte of the row.
        EXPECT_EQ(headless::PixelAt(hidden, kWidePitch - 1, y), kSentinel);
    }
    // The back buffer was written, so the page on screen must still hold its fill.
    EXPECT_EQ(headless::PixelAt(headless::ShownPage(), 0, 0), kSentinel);
}

TEST_F(DirectDrawTest, LockChecksItsDescriptionAndState) {
    struct Case {
        DWORD size;
        HRESULT expected;
    };
    // Only the exact size passes; 4 bytes too few or too many is refused, as is a forgotten
    // dwSize.
    const Case cases[] = {
        {0, DDERR_INVALIDPARAMS},
        {sizeof(DDSURFACEDESC) - 4, DDERR_INVALIDPARAMS},
        {sizeof(DDSURFACEDESC) + 4, DDERR_INVALIDPARAMS},
        {sizeof(DDSURFACEDESC), DD_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        DDSURFACEDESC description{};
        description.dwSize = c.size;
        EXPECT_EQ(display.primary->Lock(NULL, &description, 0, NULL), c.expected);
        if (c.expected == DD_OK) {
            EXPECT_EQ(display.primary->Unlock(NULL), DD_OK);
        }
    }
    EXPECT_EQ(display.primary->Lock(NULL, NULL, 0, NULL), DDERR_INVALIDPARAMS);
    // The refused locks above left no lock behind, so there is nothing to unlock.
    EXPECT_EQ(display.primary->Unlock(NULL), DDERR_NOTLOCKED);
    DDSURFACEDESC description = Description();
    ASSERT_EQ(display.primary->Lock(NULL, &description, 0, NULL), DD_OK);
    // While locked, the surface refuses a second lock and a flip, and neither attempt ends the
    // first lock, which the Unlock below still finds.
    EXPECT_EQ(display.primary->Lock(NULL, &description, 0, NULL), DDERR_SURFACEBUSY);
    EXPECT_EQ(display.primary->Flip(NULL, DDFLIP_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(display.primary->Unlock(NULL), DD_OK);
}

TEST_F(DirectDrawTest, LockingARectangleStartsAtItsCorner) {
    RECT area{10, 20, 30, 40};
    DDSURFACEDESC description = Description();
    // A RECT holds left, top, right, bottom, so the width is 30 - 10 = 20 and lpSurface points at
    // column 10 of row 20.
    ASSERT_EQ(display.back->Lock(&area, &description, 0, NULL), DD_OK);
    static_cast<BYTE*>(description.lpSurface)[0] = 3;
    EXPECT_EQ(description.dwWidth, 20u);
    display.back->Unlock(NULL);
    EXPECT_EQ(headless::PixelAt(headless::HiddenPage(), 10, 20), 3);
    // The right edge of 700 passes the 640 columns; the rectangle is refused, not clipped.
    RECT outside{600, 0, 700, 10};
    EXPECT_EQ(display.back->Lock(&outside, &description, 0, NULL), DDERR_INVALIDRECT);
}

TEST_F(DirectDrawTest, FlipShowsTheHiddenPageAndBackNamesTheOtherOne) {
    Poke(display.primary, 1, 1, 11);
    Poke(display.back, 1, 1, 22);
    // Keeps the object from before the flip to show that the pointer stays valid and only its
    // memory changes.
    LPDIRECTDRAWSURFACE backBefore = display.back;
    // The pages swap under the objects: the back buffer's 22 is now shown, and the primary's 11 is
    // hidden.
    ASSERT_EQ(display.primary->Flip(NULL, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(headless::PixelAt(headless::ShownPage(), 1, 1), 22);
    EXPECT_EQ(headless::PixelAt(headless::HiddenPage(), 1, 1), 11);
    // The same back-buffer object now writes into the page that was shown.
    Poke(backBefore, 2, 2, 33);
    EXPECT_EQ(headless::PixelAt(headless::HiddenPage(), 2, 2), 33);
    // The shown page was not written at (2, 2), so it must still hold its fill there.
    EXPECT_EQ(headless::PixelAt(headless::ShownPage(), 2, 2), kSentinel);
    // Naming the back buffer as target does the same as NULL when it is the only one.
    ASSERT_EQ(display.primary->Flip(display.back, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(headless::PixelAt(headless::ShownPage(), 2, 2), 33);
    // A flip has to start from the primary; the back buffer refuses it.
    EXPECT_EQ(display.back->Flip(NULL, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
}

TEST_F(DirectDrawTest, TheGdiSurfaceIsShownAgainAfterAnOddNumberOfFlips) {
    Poke(display.primary, 0, 0, 44);
    // One flip hides the page that GDI draws on, which sets up the case below.
    display.primary->Flip(NULL, DDFLIP_WAIT);
    LPDIRECTDRAWSURFACE gdi = nullptr;
    ASSERT_EQ(display.ddraw->GetGDISurface(&gdi), DD_OK);
    EXPECT_EQ(gdi, display.back);  // the first page is hidden now
    // GetGDISurface hands out a counted reference, so it has to be given back.
    gdi->Release();
    ASSERT_EQ(display.ddraw->FlipToGDISurface(), DD_OK);
    EXPECT_EQ(headless::PixelAt(headless::ShownPage(), 0, 0), 44);
    ASSERT_EQ(display.ddraw->GetGDISurface(&gdi), DD_OK);
    EXPECT_EQ(gdi, display.primary);
    gdi->Release();
    ASSERT_EQ(display.ddraw->FlipToGDISurface(), DD_OK);  // already shown: nothing changes
    EXPECT_EQ(headless::PixelAt(headless::ShownPage(), 0, 0), 44);
}

TEST_F(DirectDrawTest, PaletteEntriesShowAtOnce) {
    // The pointer is read again after SetEntries, so it must look at the live palette and not at a
    // copy.
    const PALETTEENTRY* shown = headless::ShownPalette();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown[128].peGreen, 0);
    // Compared by growth, because opening the display may already have presented pages.
    int presents = headless::PresentCount();
    PALETTEENTRY entries[256] = {};
    entries[128] = PALETTEENTRY{10, 20, 30, 0};
    ASSERT_EQ(display.palette->SetEntries(0, 0, 256, entries), DD_OK);
    EXPECT_EQ(shown[128].peGreen, 20);
    EXPECT_GT(headless::PresentCount(), presents);
    PALETTEENTRY read[2] = {};
    // Reads entries 127 and 128, so the changed entry 128 is read[1].
    ASSERT_EQ(display.palette->GetEntries(0, 127, 2, read), DD_OK);
    EXPECT_EQ(read[1].peBlue, 30);

    struct Case {
        DWORD flags, start, count;
    };
    // In turn: a nonzero flags value, a range ending at 250 + 7 = 257 of 256 entries, and a start
    // past the end that is refused even with a count of 0.
    for (const Case& c : {Case{1, 0, 16}, Case{0, 250, 7}, Case{0, 257, 0}}) {
        EXPECT_EQ(display.palette->SetEntries(c.flags, c.start, c.count, entries),
                  DDERR_INVALIDPARAMS);
    }
    EXPECT_EQ(display.palette->SetEntries(0, 0, 16, NULL), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawTest, TextIsDrawnIntoAPageThroughItsDeviceContext) {
    HDC dc = nullptr;
    ASSERT_EQ(display.back->GetDC(&dc), DD_OK);
    HDC second = nullptr;
    // One device context at a time, and while it is out the pixels cannot be locked either.
    EXPECT_EQ(display.back->GetDC(&second), DDERR_DCALREADYCREATED);
    DDSURFACEDESC description = Description();
    EXPECT_EQ(display.back->Lock(NULL, &description, 0, NULL), DDERR_SURFACEBUSY);
    SetBkColor(dc, 0);
    SetTextColor(dc, 0x00FFFFFF);
    // The count is given apart from the text: 25 characters, without the terminating zero.
    ASSERT_TRUE(TextOutA(dc, 20, 20, "Glimmora 2 Calculating...", 25));
    EXPECT_EQ(display.back->ReleaseDC(dc), DD_OK);
    // The context was already returned, so a second release finds none.
    EXPECT_EQ(display.back->ReleaseDC(dc), DDERR_NODC);

    ASSERT_EQ(headless::TextDrawn().size(), 1u);
    const headless::TextRecord& text = headless::TextDrawn()[0];
    EXPECT_TRUE(text.intoPage);
    EXPECT_EQ(text.text, "Glimmora 2 Calculating...");
    EXPECT_EQ(text.ink, 255);  // white in the fixed colours of an 8-bit display
    EXPECT_EQ(text.paper, 0);  // black
    headless::PageView hidden = headless::HiddenPage();
    int cell = headless::CellWidth(0);
    EXPECT_EQ(headless::PixelAt(hidden, 20 + 1, 20 + 2), 255);  // inside the 'G'
    EXPECT_EQ(headless::PixelAt(hidden, 20, 20), 0);            // its cell's edge
    // 25 cells of `cell` pixels start at column 20, so this is the first column past the text. The
    // paper colour must stop there.
    EXPECT_EQ(headless::PixelAt(hidden, 20 + 25 * cell, 20), kSentinel);
    EXPECT_EQ(headless::PixelAt(hidden, 19, 20), kSentinel);
}

TEST_F(DirectDrawTest, ReferencesCountAndTheBackBufferGoesWithThePrimary) {
    LPDIRECTDRAWSURFACE gdi = nullptr;
    LPDIRECTDRAWPALETTE attached = nullptr;
    ASSERT_EQ(display.ddraw->GetGDISurface(&gdi), DD_OK);
    ASSERT_EQ(gdi->GetPalette(&attached), DD_OK);
    EXPECT_EQ(attached, display.palette);
    // Ours, the primary's, and the one just obtained.
    EXPECT_EQ(attached->Release(), 2u);
    // One reference is left, the one display.primary holds.
    EXPECT_EQ(gdi->Release(), 1u);

    EXPECT_EQ(display.palette->Release(), 1u);  // the primary still holds it
    // The last reference takes the back buffer and the primary's hold on the palette with it. That
    // is why both answer as invalid below, though display.back itself was never released.
    EXPECT_EQ(display.primary->Release(), 0u);
    DDSURFACEDESC description = Description();
    EXPECT_EQ(display.back->Lock(NULL, &description, 0, NULL), DDERR_INVALIDOBJECT);
    EXPECT_EQ(display.palette->SetEntries(0, 0, 1, display.entries), DDERR_INVALIDOBJECT);
    EXPECT_EQ(headless::ShownPage().pixels, nullptr);
    EXPECT_EQ(display.ddraw->GetGDISurface(&gdi), DDERR_NOTFOUND);
    // The failed call has overwritten the old pointer with null.
    EXPECT_EQ(gdi, nullptr);
    EXPECT_EQ(display.ddraw->Release(), 0u);
    // A headless object still answers after its last release, with an error code instead of a
    // crash.
    EXPECT_EQ(display.ddraw->FlipToGDISurface(), DDERR_INVALIDOBJECT);
}

TEST_F(DirectDrawTest, ReleasingDirectDrawEndsEverythingMadeWithIt) {
    // DirectDraw goes first here, while the primary and the palette are still held; they stop
    // working at once.
    EXPECT_EQ(display.ddraw->Release(), 0u);
    EXPECT_EQ(display.primary->Flip(NULL, DDFLIP_WAIT), DDERR_INVALIDOBJECT);
    EXPECT_EQ(display.palette->SetEntries(0, 0, 1, display.entries), DDERR_INVALIDOBJECT);
    // An object that has been ended still counts its references down.
    EXPECT_EQ(display.primary->Release(), 0u);
}

TEST_F(DirectDrawTest, TheVerticalBlankIsWaitedFor) {
    // Taken as a base, so waits made while the display was opened do not matter.
    int before = headless::FrameWaits();
    EXPECT_EQ(display.ddraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, NULL), DD_OK);
    EXPECT_EQ(headless::FrameWaits(), before + 1);
    // A known flag that is not supported and an unknown flag give different errors.
    EXPECT_EQ(display.ddraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGINEVENT, NULL),
              DDERR_UNSUPPORTED);
    EXPECT_EQ(display.ddraw->WaitForVerticalBlank(0x80, NULL), DDERR_INVALIDPARAMS);
}

// Kept apart from DirectDrawTest, which would already have opened the display these tests build
// up.
class DirectDrawSetUpTest : public HeadlessTest {};

// Each step is first tried too early or with bad arguments and then done properly, so the order of
// the calls is the test.
TEST_F(DirectDrawSetUpTest, TheSetUpAnswersLikeTheRealDisplay) {
    HWND window = glimmora::testing::OpenPlainWindow();
    LPDIRECTDRAW ddraw = nullptr;
    EXPECT_EQ(DirectDrawCreate(NULL, NULL, NULL), DDERR_INVALIDPARAMS);
    ASSERT_EQ(DirectDrawCreate(NULL, &ddraw, NULL), DD_OK);
    DDSURFACEDESC description{};
    description.dwSize = sizeof(description);
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    description.dwBackBufferCount = 1;
    LPDIRECTDRAWSURFACE primary = nullptr;
    // A primary surface needs a cooperative level first, even when its description is correct.
    EXPECT_EQ(ddraw->CreateSurface(&description, &primary, NULL), DDERR_NOCOOPERATIVELEVELSET);
    EXPECT_EQ(ddraw->SetDisplayMode(640, 480, 8), DDERR_NOEXCLUSIVEMODE);
    // DDSCL_EXCLUSIVE is accepted only together with DDSCL_FULLSCREEN.
    EXPECT_EQ(ddraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    // 77 is no window, so the handle is checked and not just compared with NULL.
    EXPECT_EQ(
        ddraw->SetCooperativeLevel(reinterpret_cast<HWND>(77), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
        DDERR_INVALIDPARAMS);
    ASSERT_EQ(
        ddraw->SetCooperativeLevel(window, DDSCL_ALLOWMODEX | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
        DD_OK);
    EXPECT_EQ(ddraw->SetDisplayMode(640, 480, 16), DDERR_INVALIDMODE);
    ASSERT_EQ(ddraw->SetDisplayMode(640, 480, 8), DD_OK);
    // 148 bytes matches neither layout of the record, 108 bytes with 4-byte pointers or 120 with
    // 8-byte ones.
    description.dwSize = 108 + 40;
    EXPECT_EQ(ddraw->CreateSurface(&description, &primary, NULL), DDERR_INVALIDPARAMS);
    description.dwSize = sizeof(description);
    ASSERT_EQ(ddraw->CreateSurface(&description, &primary, NULL), DD_OK);
    LPDIRECTDRAWSURFACE another = nullptr;
    // The first primary is still alive, and there can be only one.
    EXPECT_EQ(ddraw->CreateSurface(&description, &another, NULL),
              DDERR_PRIMARYSURFACEALREADYEXISTS);
    DDSCAPS frontCaps{DDSCAPS_PRIMARYSURFACE};
    LPDIRECTDRAWSURFACE none = nullptr;
    // The back buffer is the attached surface, so asking for a primary among them finds none.
    EXPECT_EQ(primary->GetAttachedSurface(&frontCaps, &none), DDERR_NOTFOUND);
    LPDIRECTDRAWPALETTE palette = nullptr;
    // Creating surfaces brings no palette along; one must be set first.
    EXPECT_EQ(primary->GetPalette(&palette), DDERR_NOPALETTEATTACHED);
    PALETTEENTRY entries[256] = {};
    EXPECT_EQ(ddraw->CreatePalette(DDPCAPS_8BIT, NULL, &palette, NULL), DDERR_INVALIDPARAMS);
    EXPECT_EQ(ddraw->CreatePalette(0, entries, &palette, NULL), DDERR_UNSUPPORTED);
    GUID other{};
    LPDIRECTDRAW second = nullptr;
    // Any driver pointer but NULL is refused here, and the out parameter stays null.
    EXPECT_EQ(DirectDrawCreate(&other, &second, NULL), DDERR_INVALIDDIRECTDRAWGUID);
    EXPECT_EQ(second, nullptr);
}

TEST_F(DirectDrawSetUpTest, NewPagesFollowTheScreenWhenNoModeIsSet) {
    // Comes before the surface is created, because without SetDisplayMode the page takes its size
    // from the screen.
    headless::SetScreenSize(320, 200);
    HWND window = glimmora::testing::OpenPlainWindow();
    LPDIRECTDRAW ddraw = nullptr;
    ASSERT_EQ(DirectDrawCreate(NULL, &ddraw, NULL), DD_OK);
    ASSERT_EQ(ddraw->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC description{};
    description.dwSize = sizeof(description);
    // DDSD_BACKBUFFERCOUNT is left out, so there is one page only: no hidden one, and nothing to
    // flip to.
    description.dwFlags = DDSD_CAPS;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    LPDIRECTDRAWSURFACE primary = nullptr;
    ASSERT_EQ(ddraw->CreateSurface(&description, &primary, NULL), DD_OK);
    EXPECT_EQ(headless::ShownPage().width, 320);
    EXPECT_EQ(headless::ShownPage().height, 200);
    EXPECT_EQ(headless::HiddenPage().pixels, nullptr);
    EXPECT_EQ(primary->Flip(NULL, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
}

}  // namespace
