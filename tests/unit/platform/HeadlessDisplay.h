// A saver-like window with a full flipping chain and palette on the headless
// back-end, as the engine sets it up.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "platform/headless/Headless.h"
#include "platform/platform.h"

namespace glimmora::testing {

inline LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Registers a class and opens a visible full-screen window.
inline HWND OpenPlainWindow(const char* className = "PlainClass") {
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.lpszClassName = className;
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    RegisterClassA(&windowClass);
    return CreateWindowExA(WS_EX_TOPMOST, className, "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0,
                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), NULL, NULL,
                           GetModuleHandleA(NULL), NULL);
}

struct Display {
    HWND window = nullptr;
    LPDIRECTDRAW ddraw = nullptr;
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE back = nullptr;
    LPDIRECTDRAWPALETTE palette = nullptr;
    PALETTEENTRY entries[256] = {};
};

// Sets up 640 x 480 x 8 with one back buffer and an all-black palette;
// every call must succeed.
inline void OpenDisplay(Display* display) {
    display->window = OpenPlainWindow();
    ASSERT_NE(display->window, nullptr);
    ASSERT_EQ(DirectDrawCreate(NULL, &display->ddraw, NULL), DD_OK);
    ASSERT_EQ(display->ddraw->SetCooperativeLevel(
                  display->window, DDSCL_ALLOWMODEX | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
              DD_OK);
    ASSERT_EQ(display->ddraw->SetDisplayMode(640, 480, 8), DD_OK);
    DDSURFACEDESC description{};
    description.dwSize = sizeof(description);
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    description.dwBackBufferCount = 1;
    ASSERT_EQ(display->ddraw->CreateSurface(&description, &display->primary, NULL), DD_OK);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    ASSERT_EQ(display->primary->GetAttachedSurface(&caps, &display->back), DD_OK);
    ASSERT_EQ(
        display->ddraw->CreatePalette(DDPCAPS_8BIT, display->entries, &display->palette, NULL),
        DD_OK);
    ASSERT_EQ(display->primary->SetPalette(display->palette), DD_OK);
}

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override { headless::Reset(); }
};

// A plain window whose first paint is already taken, for tests of what the
// message wait hands out and when on the driven clock.
class PlainWindowTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        window = OpenPlainWindow();
        ASSERT_NE(window, nullptr);
        MSG msg{};
        ASSERT_TRUE(GetMessageA(&msg, NULL, 0, 0));
        ASSERT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
        DispatchMessageA(&msg);
    }

    // The next message (kept in `last`) and the clock when it was retrieved.
    std::pair<UINT, DWORD> Next() {
        MSG msg{};
        EXPECT_TRUE(GetMessageA(&msg, NULL, 0, 0));
        last = msg;
        return {msg.message, headless::Now()};
    }

    HWND window = nullptr;
    MSG last{};
};

}  // namespace glimmora::testing
