// The DirectDraw object: cooperation with the saver window, the display mode,
// the flipping chain, palettes, the vertical blank and the hand-back to GDI.
#include <map>
#include <memory>

#include "platform/api/DirectDraw.h"
#include "platform/core/Backend.h"
#include "platform/core/CallTrace.h"
#include "platform/core/CoreParts.h"
#include "platform/core/DirectDrawObjects.h"
#include "platform/core/WindowTable.h"

namespace glimmora::platform {

namespace {

// Limit for width and for height. The largest page is thus 4096 * 4096 = 16,777,216 bytes, unless
// the page settings ask for a wider pitch.
constexpr DWORD kLargestMode = 4096;

// Owns every DirectDraw object made, dead or alive, until ResetDirectDraw. Release only marks a
// DirectDraw object dead, so a pointer the program still holds afterwards reaches valid memory and
// its calls can answer DDERR_INVALIDOBJECT.
struct Registry {
    std::vector<std::unique_ptr<DirectDrawObject>> ddraws;
    std::vector<std::unique_ptr<SurfaceObject>> surfaces;
    std::vector<std::unique_ptr<PaletteObject>> palettes;
    std::map<std::string, int> names;
    PageSettings settings;
};

// Built on first use, so it does not depend on the order in which static objects of different
// sources are initialised.
Registry& Objects() {
    static Registry registry;
    return registry;
}

// Ends a creating or getting call that the observer answered. The out pointer is cleared even when
// the forced result means success, so the caller never goes on with a stale one.
template <typename T>
HRESULT Answer(TracedCall& call, T** out, long long forced) {
    if (out) *out = nullptr;
    return call.Finish(static_cast<HRESULT>(forced));
}

}  // namespace

// CreateSurface reads these settings when it builds the pages; a change made later does not reach
// existing pages.
PageSettings& NewPageSettings() {
    return Objects().settings;
}

// The first object of a stem gets the bare name and later ones a number: "back", "back2", "back3".
// Releasing an object does not free its name; the count starts over only with ResetDirectDraw.
std::string NextObjectName(const std::string& stem) {
    int count = ++Objects().names[stem];
    return count == 1 ? stem : stem + std::to_string(count);
}

// Takes ownership of a freshly made surface and hands the same pointer back, so callers must
// neither delete it nor keep it a second time.
SurfaceObject* KeepSurface(SurfaceObject* surface) {
    Objects().surfaces.emplace_back(surface);
    return surface;
}

PaletteObject* KeepPalette(PaletteObject* palette) {
    Objects().palettes.emplace_back(palette);
    return palette;
}

// Searches from the newest object back and skips released ones; null when none is alive.
DirectDrawObject* CurrentDirectDraw() {
    auto& ddraws = Objects().ddraws;
    for (auto it = ddraws.rbegin(); it != ddraws.rend(); ++it) {
        if ((*it)->Alive()) return it->get();
    }
    return nullptr;
}

// Shows the current page once more in this window, for each living object that cooperates with it.
// Objects without a primary surface drop out inside Present.
void PresentAgain(HWND window) {
    for (auto& ddraw : Objects().ddraws) {
        if (ddraw->Alive() && ddraw->Window() == window) ddraw->Present();
    }
}

// Destroys the objects themselves, unlike Release, so pointers still held by the program dangle
// after this. Names and page settings go back to their defaults too.
void ResetDirectDraw() {
    Objects() = Registry();
}

DirectDrawObject::DirectDrawObject(std::string name) : name_(std::move(name)) {}

// A dead object answers 0 and cannot be brought back to life by a new reference.
ULONG DirectDrawObject::AddRef() {
    TracedCall call("IDirectDraw::AddRef", name_);
    if (!alive_) return call.Finish(ULONG{0});
    return call.Finish(++references_);
}

ULONG DirectDrawObject::Release() {
    TracedCall call("IDirectDraw::Release", name_);
    if (!alive_) return call.Finish(ULONG{0});
    if (--references_ > 0) return call.Finish(references_);
    // Giving up DirectDraw gives up everything made with it.
    alive_ = false;
    // The children die whatever references the program still holds on them. They stay in the
    // registry, so only their use ends here, not their memory.
    for (SurfaceObject* surface : surfaces_) surface->Die();
    for (PaletteObject* palette : palettes_) palette->Die();
    primary_ = nullptr;
    back_ = nullptr;
    window_ = nullptr;
    return call.Finish(ULONG{0});
}

// The registry owns the palette, while palettes_ is the list that Release walks to end it. No call
// is traced here, so the core can make a palette without it showing up as a call of the program.
PaletteObject* DirectDrawObject::NewPalette(const PALETTEENTRY* entries) {
    auto* palette = KeepPalette(new PaletteObject(this, NextObjectName("palette"), entries));
    palettes_.push_back(palette);
    return palette;
}

HRESULT DirectDrawObject::CreatePalette(DWORD flags, LPPALETTEENTRY colourTable,
                                        LPDIRECTDRAWPALETTE* palette, IUnknown* outer) {
    TracedCall call("IDirectDraw::CreatePalette", name_);
    // Arguments must be collected before Intercepted, because that is where the observer receives
    // the record.
    call.Int(flags).Pointer(colourTable).Pointer(palette).Pointer(outer);
    long long forced;
    if (call.Intercepted(&forced)) return Answer(call, palette, forced);
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    if (palette == nullptr || colourTable == nullptr || outer != nullptr) {
        return call.Finish(DDERR_INVALIDPARAMS);
    }
    *palette = nullptr;
    // From here on a failure leaves *palette null; the refusals above return without touching it.
    if (!(flags & DDPCAPS_8BIT)) return call.Finish(DDERR_UNSUPPORTED);
    *palette = NewPalette(colourTable);
    return call.Finish(DD_OK);
}

// Checks the request, sizes and fills both pages, then makes one or two surfaces over them and
// shows the result. SetCooperativeLevel must have succeeded before, with DDSCL_EXCLUSIVE if the
// surface is to flip.
HRESULT DirectDrawObject::CreateSurface(LPDDSURFACEDESC description, LPDIRECTDRAWSURFACE* surface,
                                        IUnknown* outer) {
    TracedCall call("IDirectDraw::CreateSurface", name_);
    call.Pointer(description);
    // Tracing comes before the argument checks, so a null description has to be caught here as
    // well.
    if (description) {
        call.Int(description->dwSize).Int(description->dwFlags);
        call.Int(description->ddsCaps.dwCaps).Int(description->dwBackBufferCount);
    }
    call.Pointer(surface).Pointer(outer);
    long long forced;
    if (call.Intercepted(&forced)) return Answer(call, surface, forced);
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    // The null tests must stay in front, since the later terms read through description.
    if (surface == nullptr || description == nullptr || outer != nullptr ||
        description->dwSize != sizeof(DDSURFACEDESC) || !(description->dwFlags & DDSD_CAPS)) {
        return call.Finish(DDERR_INVALIDPARAMS);
    }
    *surface = nullptr;
    DWORD caps = description->ddsCaps.dwCaps;
    // Only the display's own pages are kept here: the primary surface,
    // alone or with one back buffer.
    if (!(caps & DDSCAPS_PRIMARYSURFACE)) return call.Finish(DDERR_UNSUPPORTED);
    // Zero means that no level was accepted yet: SetCooperativeLevel refuses flags with neither
    // DDSCL_NORMAL nor DDSCL_EXCLUSIVE.
    if (cooperation_ == 0) return call.Finish(DDERR_NOCOOPERATIVELEVELSET);
    // Surfaces draw in this object's own pages_, which the loop below refills, so a second primary
    // would wipe the picture of the first.
    if (Primary() != nullptr) return call.Finish(DDERR_PRIMARYSURFACEALREADYEXISTS);
    bool flipping = (caps & DDSCAPS_FLIP) != 0;
    if (flipping) {
        if (!(caps & DDSCAPS_COMPLEX) || !(description->dwFlags & DDSD_BACKBUFFERCOUNT) ||
            description->dwBackBufferCount == 0) {
            return call.Finish(DDERR_INVALIDCAPS);
        }
        if (!(cooperation_ & DDSCL_EXCLUSIVE)) return call.Finish(DDERR_NOEXCLUSIVEMODE);
        if (description->dwBackBufferCount > 1) return call.Finish(DDERR_UNSUPPORTED);
    }

    int width = static_cast<int>(modeWidth_);
    int height = static_cast<int>(modeHeight_);
    // Without a display mode the page is as large as the screen that holds the window, and is then
    // shown unscaled when the window fills it.
    if (modeWidth_ == 0) {
        Size screen = ActiveBackend().ScreenSize(IdOf(window_));
        width = screen.width;
        height = screen.height;
    }
    const PageSettings& settings = Objects().settings;
    // A pitch setting narrower than the page is ignored, as rows would overlap: for width 640, a
    // setting of 600 gives 640 and one of 1024 gives 1024.
    LONG pitch = settings.pitch >= width ? settings.pitch : width;
    for (Page& page : pages_) {
        page.width = width;
        page.height = height;
        page.pitch = pitch;
        // The cast makes the product a size_t rather than a 32-bit number. Both pages are filled
        // even when no back buffer was asked for.
        page.memory.assign(static_cast<size_t>(pitch) * height, settings.fill);
    }

    DWORD primaryCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER |
                        (flipping ? DDSCAPS_FLIP | DDSCAPS_COMPLEX : 0);
    // The primary starts on pages_[0], the page that FlipToGDISurface and GetGDISurface treat as
    // GDI's.
    primary_ =
        KeepSurface(new SurfaceObject(this, NextObjectName("primary"), &pages_[0], primaryCaps));
    surfaces_.push_back(primary_);
    back_ = nullptr;
    if (flipping) {
        back_ = KeepSurface(new SurfaceObject(this, NextObjectName("back"), &pages_[1],
                                              DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX));
        surfaces_.push_back(back_);
        primary_->AttachBack(back_);
    }
    *surface = primary_;
    // Shows the fill value at once. No palette is attached yet at this point unless the new
    // surface brings one, and without one Present shows black.
    Present();
    return call.Finish(DD_OK);
}

HRESULT DirectDrawObject::FlipToGDISurface() {
    TracedCall call("IDirectDraw::FlipToGDISurface", name_);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<HRESULT>(forced));
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    SurfaceObject* primary = Primary();
    // With only two pages a single swap is enough to bring pages_[0] back to the front. If it is
    // there already, nothing is swapped or shown.
    if (primary && back_ && primary->CurrentPage() != &pages_[0]) {
        primary->SwapPages();
        Present();
    }
    return call.Finish(DD_OK);
}

HRESULT DirectDrawObject::GetGDISurface(LPDIRECTDRAWSURFACE* surface) {
    TracedCall call("IDirectDraw::GetGDISurface", name_);
    call.Pointer(surface);
    long long forced;
    if (call.Intercepted(&forced)) return Answer(call, surface, forced);
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    if (surface == nullptr) return call.Finish(DDERR_INVALIDPARAMS);
    *surface = nullptr;
    SurfaceObject* primary = Primary();
    if (primary == nullptr) return call.Finish(DDERR_NOTFOUND);
    // While the pages are swapped, pages_[0] belongs to the back surface, so that one is the GDI
    // surface. Without a back buffer it can only be the primary.
    SurfaceObject* gdi = primary->CurrentPage() == &pages_[0] || back_ == nullptr ? primary : back_;
    // The caller owns a reference to what it gets.
    gdi->Hold();
    *surface = gdi;
    return call.Finish(DD_OK);
}

HRESULT DirectDrawObject::SetCooperativeLevel(HWND window, DWORD flags) {
    TracedCall call("IDirectDraw::SetCooperativeLevel", name_);
    call.Pointer(window).Int(flags);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<HRESULT>(forced));
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
    bool normal = (flags & DDSCL_NORMAL) != 0;
    if (exclusive != fullScreen || (normal && exclusive) || (!normal && !exclusive)) {
        return call.Finish(DDERR_INVALIDPARAMS);
    }
    // Only exclusive mode needs a window of ours. Normal mode takes any handle, null included, and
    // Present then shows nothing if the window is not ours.
    if (exclusive && FindOwnWindow(window) == nullptr) return call.Finish(DDERR_INVALIDPARAMS);
    window_ = window;
    cooperation_ = flags;
    return call.Finish(DD_OK);
}

// Only notes the size for the next CreateSurface; the real display is not switched. Exclusive
// cooperation must be set first.
HRESULT DirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
    TracedCall call("IDirectDraw::SetDisplayMode", name_);
    call.Int(width).Int(height).Int(bitsPerPixel);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<HRESULT>(forced));
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    // Zero must not get through, because CreateSurface reads a modeWidth_ of 0 as "no mode set".
    if (width == 0 || height == 0) return call.Finish(DDERR_INVALIDPARAMS);
    if (!(cooperation_ & DDSCL_EXCLUSIVE)) return call.Finish(DDERR_NOEXCLUSIVEMODE);
    // Every mode is a page of palette indexes presented scaled to the screen.
    if (bitsPerPixel != 8 || width > kLargestMode || height > kLargestMode) {
        return call.Finish(DDERR_INVALIDMODE);
    }
    modeWidth_ = width;
    modeHeight_ = height;
    return call.Finish(DD_OK);
}

HRESULT DirectDrawObject::WaitForVerticalBlank(DWORD flags, HANDLE event) {
    TracedCall call("IDirectDraw::WaitForVerticalBlank", name_);
    call.Int(flags).Pointer(event);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<HRESULT>(forced));
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    if (flags == DDWAITVB_BLOCKBEGINEVENT) return call.Finish(DDERR_UNSUPPORTED);
    if (flags != DDWAITVB_BLOCKBEGIN && flags != DDWAITVB_BLOCKEND) {
        return call.Finish(DDERR_INVALIDPARAMS);
    }
    // Both blocking flags wait alike, for the start of the display's next frame.
    ActiveBackend().WaitFrame();
    return call.Finish(DD_OK);
}

// Sends the primary's current page with its palette to the window. It returns quietly when the
// object is dead or has no window or primary, so callers need not check first.
void DirectDrawObject::Present() {
    SurfaceObject* primary = Primary();
    if (!alive_ || window_ == nullptr || primary == nullptr) return;
    // The window may have been destroyed since SetCooperativeLevel, so it is looked up afresh each
    // time.
    if (FindOwnWindow(window_) == nullptr) return;
    PaletteObject* palette = primary->AttachedPalette();
    // Stands in while no living palette is attached: every index then shows as black, whatever the
    // page holds.
    static const PALETTEENTRY kBlack[256] = {};
    const PALETTEENTRY* entries = palette && palette->Alive() ? palette->Entries() : kBlack;
    ActiveBackend().Present(IdOf(window_), primary->CurrentPage()->View(), entries);
}

}  // namespace glimmora::platform

using namespace glimmora::platform;

HRESULT WINAPI DirectDrawCreate(GUID* driver, LPDIRECTDRAW* ddraw, IUnknown* outer) {
    TracedCall call("DirectDrawCreate");
    call.Pointer(driver).Pointer(ddraw).Pointer(outer);
    long long forced;
    if (call.Intercepted(&forced)) {
        if (ddraw) *ddraw = nullptr;
        return call.Finish(static_cast<HRESULT>(forced));
    }
    if (ddraw == nullptr || outer != nullptr) return call.Finish(DDERR_INVALIDPARAMS);
    *ddraw = nullptr;
    // Only the default display is known.
    if (driver != nullptr) return call.Finish(DDERR_INVALIDDIRECTDRAWGUID);
    auto object = std::make_unique<DirectDrawObject>(NextObjectName("ddraw"));
    *ddraw = object.get();
    // The move empties object, so *ddraw has to be set before it. The registry keeps the ownership
    // and the caller gets a plain pointer.
    Objects().ddraws.push_back(std::move(object));
    return call.Finish(DD_OK);
}
