// Surfaces: locking a page, flipping the chain, device contexts on a page,
// the attached palette and the life of the chain.
#include <cstring>

#include "platform/api/DirectDraw.h"
#include "platform/core/CallTrace.h"
#include "platform/core/CoreParts.h"
#include "platform/core/DirectDrawObjects.h"

namespace glimmora::platform {

// Runs the surface calls over a page that belongs to the owner. A page is reached either through
// Lock and Unlock or through GetDC and ReleaseDC, one at a time, and Flip is refused while either
// surface of the chain is in use. On the primary, Flip, Unlock, ReleaseDC and SetPalette finish by
// asking the owner to present. Apart from AddRef and Release, each call traces its arguments, then
// gives way to a forced result, and only then checks its own state.
SurfaceObject::SurfaceObject(DirectDrawObject* owner, std::string name, Page* page, DWORD caps)
    : owner_(owner), name_(std::move(name)), page_(page), caps_(caps) {}

// Only the page pointers change hands: no pixels are copied, and both surfaces keep their palette
// and caps. Memory handed out by an earlier Lock or GetDC would stay with the old page, so neither
// surface may be busy here.
void SurfaceObject::SwapPages() {
    if (attached_ == nullptr) return;
    Page* shown = page_;
    page_ = attached_->page_;
    attached_->page_ = shown;
}

// Ends the surface whatever its count says, since the primary may take its back buffer along while
// references to it remain. references_ keeps its old value afterwards; alive_ is what the other
// methods go by.
void SurfaceObject::Die() {
    if (!alive_) return;
    alive_ = false;
    if (dc_ != nullptr) DestroyDc(dc_);
    dc_ = nullptr;
    locked_ = false;
    if (palette_ != nullptr) palette_->Drop();
    palette_ = nullptr;
}

ULONG SurfaceObject::AddRef() {
    TracedCall call("IDirectDrawSurface::AddRef", name_);
    if (!alive_) return call.Finish(ULONG{0});
    return call.Finish(++references_);
}

ULONG SurfaceObject::Release() {
    TracedCall call("IDirectDrawSurface::Release", name_);
    if (!alive_) return call.Finish(ULONG{0});
    if (--references_ > 0) return call.Finish(references_);
    // The back buffer was made with the primary surface and goes with it.
    if (attached_ != nullptr) attached_->Die();
    Die();
    // caps_ survives Die, so the primary is still recognised here. The owner forgets both
    // surfaces, and its Primary() and Back() return null from then on.
    if (IsPrimary()) owner_->PrimaryGone();
    return call.Finish(ULONG{0});
}

HRESULT SurfaceObject::Flip(LPDIRECTDRAWSURFACE targetOverride, DWORD flags) {
    TracedCall call("IDirectDrawSurface::Flip", name_);
    call.Pointer(targetOverride).Int(flags);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<HRESULT>(forced));
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    // A back buffer released down to zero on its own leaves attached_ set but dead, so the pointer
    // test alone is not enough.
    if (!IsPrimary() || attached_ == nullptr || !attached_->Alive()) {
        return call.Finish(DDERR_NOTFLIPPABLE);
    }
    if (targetOverride != nullptr && targetOverride != attached_) {
        return call.Finish(DDERR_INVALIDPARAMS);
    }
    // A locked pointer or an open device context stays bound to the memory of its page. Swapping
    // under it would turn drawing meant for the hidden page into drawing on the shown one.
    if (Busy() || attached_->Busy()) return call.Finish(DDERR_SURFACEBUSY);
    SwapPages();
    owner_->Present();
    return call.Finish(DD_OK);
}

HRESULT SurfaceObject::GetAttachedSurface(LPDDSCAPS caps, LPDIRECTDRAWSURFACE* surface) {
    TracedCall call("IDirectDrawSurface::GetAttachedSurface", name_);
    call.Pointer(caps);
    if (caps) call.Int(caps->dwCaps);
    call.Pointer(surface);
    long long forced;
    if (call.Intercepted(&forced)) {
        // The output is cleared on a forced result too, so the caller finds no leftover pointer in
        // it.
        if (surface) *surface = nullptr;
        return call.Finish(static_cast<HRESULT>(forced));
    }
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    if (caps == nullptr || surface == nullptr) return call.Finish(DDERR_INVALIDPARAMS);
    *surface = nullptr;
    // The back buffer bit is required, FLIP and COMPLEX are tolerated, and any other bit means no
    // match. BACKBUFFER with FLIP finds the surface; FLIP alone does not.
    if (attached_ == nullptr || !attached_->Alive() || !(caps->dwCaps & DDSCAPS_BACKBUFFER) ||
        (caps->dwCaps & ~(DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX)) != 0) {
        return call.Finish(DDERR_NOTFOUND);
    }
    // The reference is counted on the back buffer, not on the primary, and the caller has to
    // release it there.
    attached_->Hold();
    *surface = attached_;
    return call.Finish(DD_OK);
}

HRESULT SurfaceObject::GetDC(HDC* dc) {
    TracedCall call("IDirectDrawSurface::GetDC", name_);
    call.Pointer(dc);
    long long forced;
    if (call.Intercepted(&forced)) {
        if (dc) *dc = nullptr;
        return call.Finish(static_cast<HRESULT>(forced));
    }
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    if (dc == nullptr) return call.Finish(DDERR_INVALIDPARAMS);
    *dc = nullptr;
    // dc_ and locked_ are not set together, because Lock refuses while a device context is open;
    // each state has its own error code.
    if (dc_ != nullptr) return call.Finish(DDERR_DCALREADYCREATED);
    if (locked_) return call.Finish(DDERR_SURFACEBUSY);
    // The device context receives the address of the present page, not the surface, so it would
    // not follow a swap.
    dc_ = CreateSurfaceDc(page_->Buffer());
    *dc = dc_;
    return call.Finish(DD_OK);
}

HRESULT SurfaceObject::ReleaseDC(HDC dc) {
    TracedCall call("IDirectDrawSurface::ReleaseDC", name_);
    call.Pointer(dc);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<HRESULT>(forced));
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    if (dc_ == nullptr) return call.Finish(DDERR_NODC);
    if (dc != dc_) return call.Finish(DDERR_INVALIDPARAMS);
    DestroyDc(dc_);
    dc_ = nullptr;
    // Fills through the device context only write page memory, so the primary is presented once
    // the context is given back.
    if (IsPrimary()) owner_->Present();
    return call.Finish(DD_OK);
}

HRESULT SurfaceObject::GetPalette(LPDIRECTDRAWPALETTE* palette) {
    TracedCall call("IDirectDrawSurface::GetPalette", name_);
    call.Pointer(palette);
    long long forced;
    if (call.Intercepted(&forced)) {
        if (palette) *palette = nullptr;
        return call.Finish(static_cast<HRESULT>(forced));
    }
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    if (palette == nullptr) return call.Finish(DDERR_INVALIDPARAMS);
    *palette = nullptr;
    if (palette_ == nullptr) return call.Finish(DDERR_NOPALETTEATTACHED);
    // The caller owns a reference to what it gets.
    palette_->Hold();
    *palette = palette_;
    return call.Finish(DD_OK);
}

HRESULT SurfaceObject::SetPalette(LPDIRECTDRAWPALETTE palette) {
    TracedCall call("IDirectDrawSurface::SetPalette", name_);
    auto* object = static_cast<PaletteObject*>(palette);
    call.Text(object ? object->Name().c_str() : nullptr);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<HRESULT>(forced));
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    if (object != nullptr && !object->Alive()) return call.Finish(DDERR_INVALIDOBJECT);
    // Hold comes before Drop for the case that the same palette is set again. With the surface's
    // reference as the last one, the count goes 1, 2, 1; the other order would reach 0 and kill
    // the palette.
    if (object != nullptr) object->Hold();
    if (palette_ != nullptr) palette_->Drop();
    palette_ = object;
    if (IsPrimary()) owner_->Present();
    return call.Finish(DD_OK);
}

HRESULT SurfaceObject::Lock(LPRECT rect, LPDDSURFACEDESC description, DWORD flags, HANDLE event) {
    TracedCall call("IDirectDrawSurface::Lock", name_);
    if (rect) {
        call.Int(rect->left).Int(rect->top).Int(rect->right).Int(rect->bottom);
    } else {
        call.Pointer(rect);
    }
    call.Pointer(description);
    if (description) call.Int(description->dwSize);
    call.Int(flags).Pointer(event);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<HRESULT>(forced));
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC)) {
        return call.Finish(DDERR_INVALIDPARAMS);
    }
    RECT area{0, 0, page_->width, page_->height};
    if (rect != nullptr) {
        // Right and bottom are exclusive. On a page 640 wide, right 640 is accepted and 641
        // refused; an empty rectangle such as left 10, right 10 is refused as well.
        if (rect->left < 0 || rect->top < 0 || rect->right > page_->width ||
            rect->bottom > page_->height || rect->left >= rect->right ||
            rect->top >= rect->bottom) {
            return call.Finish(DDERR_INVALIDRECT);
        }
        area = *rect;
    }
    // Tested after the arguments, so a bad rectangle is reported as such even while the surface is
    // in use.
    if (Busy()) return call.Finish(DDERR_SURFACEBUSY);
    locked_ = true;
    DWORD size = description->dwSize;
    // Blanks the fields this call does not fill. It would also wipe dwSize, hence the copy taken
    // before it.
    std::memset(description, 0, sizeof(DDSURFACEDESC));
    description->dwSize = size;
    description->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    description->dwWidth = static_cast<DWORD>(area.right - area.left);
    description->dwHeight = static_cast<DWORD>(area.bottom - area.top);
    description->lPitch = page_->pitch;
    // One pixel is one byte, so left is added as it is, while rows step by the pitch, which may
    // exceed the width. With pitch 640, left 10 and top 2 the offset is 2 * 640 + 10 = 1290.
    description->lpSurface = page_->memory.data() + area.top * page_->pitch + area.left;
    description->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    description->ddpfPixelFormat.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
    description->ddpfPixelFormat.dwRGBBitCount = 8;
    description->ddsCaps.dwCaps = caps_;
    return call.Finish(DD_OK);
}

HRESULT SurfaceObject::Unlock(LPVOID surfaceData) {
    TracedCall call("IDirectDrawSurface::Unlock", name_);
    call.Pointer(surfaceData);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<HRESULT>(forced));
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    // The lock is a flag, not a count: one Unlock ends it whichever rectangle was locked, and a
    // second gets DDERR_NOTLOCKED. surfaceData is only traced.
    if (!locked_) return call.Finish(DDERR_NOTLOCKED);
    locked_ = false;
    // What was drawn into the shown page is seen at once.
    if (IsPrimary()) owner_->Present();
    return call.Finish(DD_OK);
}

}  // namespace glimmora::platform
