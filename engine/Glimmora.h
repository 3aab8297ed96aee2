// The saver engine: owns the display objects and the whole animation state.
// There is one instance, theSaver, of static storage duration.
#pragma once

#include "engine/PagesInMemory.h"
#include "palette/ColourBand.h"
#include "platform/PageView.h"
#include "platform/platform.h"

constexpr int RotationSize = 45;  // patterns 0..44 take part in the rotation

class Glimmora {
  public:
    Glimmora();
    ~Glimmora();

    // Binds the engine to the saver window and takes the display.
    // Returns 1 when ready (or already bound to this window), 0 on a failure
    // that has been reported.
    int Init(HWND window, int width, int height);

    // One timer tick: palette, a slice of rendering, countdown, fade.
    // Returns 1 on success, 0 when a display call failed (already reported).
    int ProForTime(DWORD budget);

    void ReleaseObjects();
    int RenderSlice(DWORD budget);
    void PickNextPattern();
    void StartFadeOut();
    void RequestChange();
    HRESULT FlipPages();
    int UpdatePalette();

    // Locks the whole surface, asking again while the display is still busy.
    HRESULT LockRetrying(LPDIRECTDRAWSURFACE surface, DDSURFACEDESC* desc);

    // What the display shows, for presenters beyond it: the visible page as
    // a page anyone may read, and the current 256 palette entries. The page
    // has pixels only once the engine keeps its pages in memory (asked after
    // a successful Init, kept until ReleaseObjects).
    void KeepPagesInMemory() { pagesInMemory.Keep(width, height); }
    glimmora::platform::PageView VisiblePage() const { return pagesInMemory.Visible(); }
    const PALETTEENTRY* Palette() const { return entries; }
    // Writes "Glimmora 2 Calculating..." into the back buffer.
    void ShowCalculatingNotice();
    static BYTE AddScaled(BYTE sum, BYTE slotValue);
    static BYTE Darken(BYTE value, int level);

    // Fields in declaration order; see the constructor for starting values.
    LPDIRECTDRAW ddraw;
    LPDIRECTDRAWSURFACE primary;
    LPDIRECTDRAWSURFACE back;
    LPDIRECTDRAWPALETTE ddpalette;
    PALETTEENTRY entries[256];
    ColourBand bands[4];
    int used[RotationSize];
    int usedCount;
    HRESULT lastResult;
    HWND hwnd;
    int drawToBack;
    int imageDone;
    int changePending;
    int width;
    int height;
    int cursorX;
    int cursorY;
    int pattern;
    int changeCountdown;
    int fadeLevel;
    int fadeStep;
    PagesInMemory pagesInMemory;
};

extern Glimmora theSaver;
