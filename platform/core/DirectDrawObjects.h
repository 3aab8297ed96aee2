// The DirectDraw objects over memory pages.
//
// A flipping chain has two pages; the primary surface shows one and the back
// buffer holds the other. Flip swaps the pages behind the two surface
// objects, so `back` always names the hidden page. What the primary shows is
// handed to the back-end whenever it changes.
//
// Objects are never freed before ResetPlatform(): once released they only
// answer DDERR_INVALIDOBJECT, so a call through a stale pointer is seen, not
// a crash.
#pragma once

#include <string>
#include <vector>

#include "platform/api/DirectDraw.h"
#include "platform/core/Backend.h"

namespace glimmora::platform {

class DirectDrawObject;
class SurfaceObject;

struct Page {
    std::vector<BYTE> memory;
    LONG pitch = 0;
    int width = 0;
    int height = 0;
    PageBuffer Buffer() { return PageBuffer{memory.data(), pitch, width, height}; }
    PageView View() const { return PageView{memory.data(), pitch, width, height}; }
};

class PaletteObject final : public IDirectDrawPalette {
  public:
    PaletteObject(DirectDrawObject* owner, std::string name, const PALETTEENTRY* entries);

    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetEntries(DWORD flags, DWORD base, DWORD count,
                                         LPPALETTEENTRY entries) override;
    HRESULT STDMETHODCALLTYPE SetEntries(DWORD flags, DWORD start, DWORD count,
                                         LPPALETTEENTRY entries) override;

    const std::string& Name() const { return name_; }
    const PALETTEENTRY* Entries() const { return entries_; }
    bool Alive() const { return alive_; }
    void Die() { alive_ = false; }
    // Take and give up a reference without being a call of the program.
    void Hold() { ++references_; }
    ULONG Drop();

  private:
    DirectDrawObject* owner_;
    std::string name_;
    ULONG references_ = 1;
    bool alive_ = true;
    PALETTEENTRY entries_[256];
};

class SurfaceObject final : public IDirectDrawSurface {
  public:
    SurfaceObject(DirectDrawObject* owner, std::string name, Page* page, DWORD caps);

    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE targetOverride, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS caps,
                                                 LPDIRECTDRAWSURFACE* surface) override;
    HRESULT STDMETHODCALLTYPE GetDC(HDC* dc) override;
    HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE* palette) override;
    HRESULT STDMETHODCALLTYPE Lock(LPRECT rect, LPDDSURFACEDESC description, DWORD flags,
                                   HANDLE event) override;
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) override;
    HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE palette) override;
    HRESULT STDMETHODCALLTYPE Unlock(LPVOID surfaceData) override;

    const std::string& Name() const { return name_; }
    bool Alive() const { return alive_; }
    Page* CurrentPage() const { return page_; }
    PaletteObject* AttachedPalette() const { return palette_; }
    bool IsPrimary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
    bool Busy() const { return locked_ || dc_ != nullptr; }
    void AttachBack(SurfaceObject* back) { attached_ = back; }
    // Takes a reference without being a call of the program.
    void Hold() { ++references_; }
    // Swaps the pages of this primary surface and its back buffer.
    void SwapPages();
    void Die();

  private:
    DirectDrawObject* owner_;
    std::string name_;
    Page* page_;
    DWORD caps_;
    ULONG references_ = 1;
    bool alive_ = true;
    bool locked_ = false;
    HDC dc_ = nullptr;
    SurfaceObject* attached_ = nullptr;  // the primary's back buffer
    PaletteObject* palette_ = nullptr;
};

class DirectDrawObject final : public IDirectDraw {
  public:
    explicit DirectDrawObject(std::string name);

    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreatePalette(DWORD flags, LPPALETTEENTRY colourTable,
                                            LPDIRECTDRAWPALETTE* palette, IUnknown* outer) override;
    HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC description,
                                            LPDIRECTDRAWSURFACE* surface, IUnknown* outer) override;
    HRESULT STDMETHODCALLTYPE FlipToGDISurface() override;
    HRESULT STDMETHODCALLTYPE GetGDISurface(LPDIRECTDRAWSURFACE* surface) override;
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height,
                                             DWORD bitsPerPixel) override;
    HRESULT STDMETHODCALLTYPE WaitForVerticalBlank(DWORD flags, HANDLE event) override;

    const std::string& Name() const { return name_; }
    bool Alive() const { return alive_; }
    HWND Window() const { return window_; }
    SurfaceObject* Primary() const { return primary_ && primary_->Alive() ? primary_ : nullptr; }
    SurfaceObject* Back() const { return Primary() ? back_ : nullptr; }
    // The page GDI draws on: the primary's first page.
    const Page* GdiPage() const { return Primary() ? &pages_[0] : nullptr; }
    // Hands what the primary surface shows to the back-end.
    void Present();
    void PrimaryGone() {
        primary_ = nullptr;
        back_ = nullptr;
    }
    PaletteObject* NewPalette(const PALETTEENTRY* entries);

  private:
    std::string name_;
    ULONG references_ = 1;
    bool alive_ = true;
    HWND window_ = nullptr;
    DWORD cooperation_ = 0;
    DWORD modeWidth_ = 0, modeHeight_ = 0;
    Page pages_[2];
    SurfaceObject* primary_ = nullptr;
    SurfaceObject* back_ = nullptr;
    std::vector<PaletteObject*> palettes_;
    std::vector<SurfaceObject*> surfaces_;
};

// Test settings for the pages of new flipping chains.
struct PageSettings {
    LONG pitch = 0;  // bytes from one row to the next; 0 or less than the width: the width
    BYTE fill = 0;   // what new pages hold before anything is drawn
};
PageSettings& NewPageSettings();

// The DirectDraw object made last, while it lives; for the test bench.
DirectDrawObject* CurrentDirectDraw();

// Keep a new object until ResetPlatform() and name it: the first of each
// kind is called `stem`, later ones stem2, stem3, ...
std::string NextObjectName(const std::string& stem);
SurfaceObject* KeepSurface(SurfaceObject* surface);
PaletteObject* KeepPalette(PaletteObject* palette);

}  // namespace glimmora::platform
