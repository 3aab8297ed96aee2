#include "engine/Glimmora.h"

#include <cstring>

#include "display/DDError.h"
#include "palette/Random.h"
#include "patterns/Patterns.h"
#include "patterns/rows/PatternRows.h"

// Every examined display result is stored in lastResult and handed to the
// report together with this file's name and the line of the call site; the
// call and the report stand on one line so __LINE__ names the call.
#define REPORT_DD(call) ReportDDError(hwnd, ddraw, (lastResult = (call)), __FILE__, __LINE__)
#define REPORT_DD_AT(result, line) ReportDDError(hwnd, ddraw, (result), __FILE__, (line))

namespace {

constexpr int FadeStepSize = 4;
constexpr int FadeBlack = 255;
constexpr int FirstChangeTicks = 400;
constexpr int StartPattern = 4;
constexpr DWORD FullScreenExclusive = DDSCL_ALLOWMODEX | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN;

}  // namespace

Glimmora theSaver;

Glimmora::Glimmora()
    : ddraw(nullptr),
      primary(nullptr),
      back(nullptr),
      ddpalette(nullptr),
      used{},
      usedCount(0),
      drawToBack(0),
      imageDone(0),
      width(0),
      height(0),
      cursorX(0),
      cursorY(0),
      pattern(StartPattern),
      changeCountdown(FirstChangeTicks),
      fadeLevel(FadeBlack),
      fadeStep(-FadeStepSize) {
    // theSaver gets these as zero from its static storage; an engine made any
    // other way (tests, tools) must start the same: no window bound, no change
    // pending, an all-black working palette.
    std::memset(entries, 0, sizeof entries);
    lastResult = 0;
    hwnd = nullptr;
    changePending = 0;
}

Glimmora::~Glimmora() {
    ReleaseObjects();
}

void Glimmora::ReleaseObjects() {
    // Without the display there is nothing left to copy.
    pagesInMemory.Drop();
    // Reverse order of creation. The back buffer belongs to the primary
    // surface's flipping chain and goes with it.
    if (ddpalette != nullptr) {
        ddpalette->Release();
        ddpalette = nullptr;
    }
    if (primary != nullptr) {
        primary->Release();
        primary = nullptr;
    }
    if (ddraw != nullptr) {
        ddraw->Release();
        ddraw = nullptr;
    }
}

HRESULT Glimmora::LockRetrying(LPDIRECTDRAWSURFACE surface, DDSURFACEDESC* desc) {
    // "Still drawing" only means the blitter is busy: ask again at once.
    do {
        lastResult = surface->Lock(nullptr, desc, 0, nullptr);
    } while (lastResult == DDERR_WASSTILLDRAWING);
    return lastResult;
}

void Glimmora::StartFadeOut() {
    fadeStep = FadeStepSize;
}

void Glimmora::PickNextPattern() {
    if (usedCount >= RotationSize) {
        usedCount = 0;
        std::memset(used, 0, sizeof used);
    }
    int next;
    do {
        next = glimmora::RandomUpTo(RotationSize);
    } while (next == RotationSize || used[next] == 1);
    pattern = next;
    used[pattern] = 1;
    imageDone = 0;
    ++usedCount;
}

int Glimmora::RenderSlice(DWORD budget) {
    const DWORD start = timeGetTime();

    if (imageDone == 1) {
        if (changePending == 1) {
            changePending = 0;
            StartFadeOut();
        }
        return 1;
    }

    LPDIRECTDRAWSURFACE target = drawToBack == 1 ? back : primary;
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    if (REPORT_DD(LockRetrying(target, &desc)) != 0) return 0;

    auto* const pixels = static_cast<unsigned char*>(desc.lpSurface);
    const long pitch = desc.lPitch;
    unsigned char* const copy = pagesInMemory.Copy(drawToBack);
    while (cursorY < height) {
        unsigned char* row = pixels + pitch * cursorY;
        // The row evaluator stores the low byte of EvaluatePattern for each
        // pixel of the row, the same indices, several times faster.
        if (copy == nullptr) {
            EvaluatePatternRow(pattern, cursorY, cursorX, width, row + cursorX);
        } else {
            // Evaluated once into the copy, which is ordinary memory, and
            // only written to the surface.
            unsigned char* copyRow = copy + static_cast<long>(width) * cursorY;
            EvaluatePatternRow(pattern, cursorY, cursorX, width, copyRow + cursorX);
            std::memcpy(row + cursorX, copyRow + cursorX, static_cast<size_t>(width - cursorX));
        }
        cursorX = 0;
        ++cursorY;
        // The clock is read once a row, so a slice may overrun by one row.
        if (timeGetTime() - start >= budget) {
            target->Unlock(nullptr);
            return 1;
        }
    }

    target->Unlock(nullptr);
    cursorY = 0;
    imageDone = 1;
    if (drawToBack == 0) {
        // The first picture was drawn live into the visible page; every later
        // one goes to the hidden page and is shown by a flip.
        drawToBack = 1;
        PickNextPattern();
    }
    return 1;
}

void Glimmora::RequestChange() {
    if (imageDone == 1) {
        StartFadeOut();
    } else {
        changePending = 1;
    }
}

HRESULT Glimmora::FlipPages() {
    do {
        lastResult = primary->Flip(nullptr, DDFLIP_WAIT);
    } while (lastResult == DDERR_WASSTILLDRAWING);
    // The copies in memory follow what the display really shows.
    if (lastResult == DD_OK) pagesInMemory.Flipped();
    return lastResult;
}

int Glimmora::ProForTime(DWORD budget) {
    if (UpdatePalette() == 0) return 0;
    if (RenderSlice(budget) == 0) return 0;

    if (--changeCountdown <= 0) {
        changeCountdown = 700 + glimmora::RandomUpTo(1100);
        RequestChange();
    }

    fadeLevel += fadeStep;
    if (fadeLevel >= FadeBlack) {
        // Full black: show the finished hidden page and start the next one.
        fadeLevel = FadeBlack;
        FlipPages();
        PickNextPattern();
        fadeStep = -FadeStepSize;
    }
    if (fadeLevel <= 0) {
        fadeLevel = 0;
        fadeStep = 0;
    }
    return 1;
}

int Glimmora::UpdatePalette() {
    // Entries 0 and 255 are never written: they stay black, unfaded.
    for (int e = 1; e <= 254; ++e) entries[e] = PALETTEENTRY{0, 0, 0, 0};

    for (ColourBand& band : bands) {
        band.Advance();
        for (int e = 1; e <= 254; ++e) {
            const ColourSlot& slot = band.slots[(e - 1 + 254 + band.offset) % 254];
            PALETTEENTRY& entry = entries[e];
            // Each band adds 0.8 of its colour; 4 * s / 5 in integers is the
            // same truncated value for every byte. Saturates per band.
            entry.peRed = AddScaled(entry.peRed, slot.red);
            entry.peGreen = AddScaled(entry.peGreen, slot.green);
            entry.peBlue = AddScaled(entry.peBlue, slot.blue);
        }
    }

    for (int e = 1; e <= 254; ++e) {
        PALETTEENTRY& entry = entries[e];
        entry.peRed = Darken(entry.peRed, fadeLevel);
        entry.peGreen = Darken(entry.peGreen, fadeLevel);
        entry.peBlue = Darken(entry.peBlue, fadeLevel);
    }

    if (REPORT_DD(ddraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr)) != 0) return 0;
    if (REPORT_DD(ddpalette->SetEntries(0, 0, 256, entries)) != 0) return 0;
    return 1;
}

BYTE Glimmora::AddScaled(BYTE sum, BYTE slotValue) {
    const int total = sum + 4 * slotValue / 5;
    return static_cast<BYTE>(total > 255 ? 255 : total);
}

BYTE Glimmora::Darken(BYTE value, int level) {
    const int darker = value - level;
    return static_cast<BYTE>(darker < 0 ? 0 : darker);
}

int Glimmora::Init(HWND window, int fieldWidth, int fieldHeight) {
    if (window == hwnd) return 1;  // already bound to this window

    // Bound before any display call: every report is owned by this window.
    hwnd = window;
    width = fieldWidth;
    height = fieldHeight;

    glimmora::SeedRandom(timeGetTime());
    SetFieldGeometry(width, height);
    for (ColourBand& band : bands) {
        band.direction = 2 * (glimmora::NextRandom() % 2) - 1;
        band.offset = glimmora::RandomUpTo(254);
        band.countdown = glimmora::RandomUpTo(120);
    }

    if (REPORT_DD(DirectDrawCreate(nullptr, &ddraw, nullptr)) != 0) return 0;
    if (REPORT_DD(ddraw->SetCooperativeLevel(hwnd, FullScreenExclusive)) != 0) {
        ReleaseObjects();
        return 0;
    }
    if (REPORT_DD(ddraw->SetDisplayMode(width, height, 8)) != 0) {
        ReleaseObjects();
        return 0;
    }

    DDSURFACEDESC chain;
    std::memset(&chain, 0, sizeof chain);
    chain.dwSize = sizeof chain;
    chain.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    chain.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    chain.dwBackBufferCount = 1;
    if (REPORT_DD(ddraw->CreateSurface(&chain, &primary, nullptr)) != 0) {
        ReleaseObjects();
        return 0;
    }

    DDSCAPS backCaps;
    backCaps.dwCaps = DDSCAPS_BACKBUFFER;
    if (REPORT_DD(primary->GetAttachedSurface(&backCaps, &back)) != 0) {
        ReleaseObjects();
        return 0;
    }

    // Created from the working palette, which is still all black.
    if (REPORT_DD(ddraw->CreatePalette(DDPCAPS_8BIT, entries, &ddpalette, nullptr)) != 0) {
        ReleaseObjects();
        return 0;
    }
    primary->SetPalette(ddpalette);

    // Can the visible page be written directly? If so the first picture
    // builds up live on screen; if not, everything goes through the back
    // buffer and the first tick shows a notice instead.
    DDSURFACEDESC probe;
    std::memset(&probe, 0, sizeof probe);
    probe.dwSize = sizeof probe;
    const int probeLine = __LINE__ + 1;
    LockRetrying(primary, &probe);
    if (lastResult == DDERR_CANTLOCKSURFACE) {
        ShowCalculatingNotice();
        drawToBack = 1;
        StartFadeOut();
        RequestChange();
    } else if (REPORT_DD_AT(lastResult, probeLine) != 0) {
        ReleaseObjects();
        return 0;
    }
    primary->Unlock(nullptr);

    PickNextPattern();
    return 1;
}

void Glimmora::ShowCalculatingNotice() {
    static const char notice[] = "Glimmora 2 Calculating...";
    HDC dc = nullptr;
    if (back->GetDC(&dc) != DD_OK) return;  // no notice, nothing to report
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, 20, 20, notice, static_cast<int>(sizeof notice - 1));
    back->ReleaseDC(dc);
}
