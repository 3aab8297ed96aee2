// Palettes: 256 entries whose changes show at once when the palette belongs
// to the primary surface.
#include <algorithm>

#include "platform/api/DirectDraw.h"
#include "platform/core/CallTrace.h"
#include "platform/core/DirectDrawObjects.h"

namespace glimmora::platform {

namespace {
// Keeps the 256 colour entries and the reference count of a palette, and refuses work once that
// count has run out. SetEntries writes into the table and has the owner present again when this
// palette is the one on the living primary surface. Surfaces take and give up their references
// through Hold and Drop, so an attached palette outlives the program's last Release.
constexpr DWORD kEntryCount = 256;
}  // namespace

PaletteObject::PaletteObject(DirectDrawObject* owner, std::string name, const PALETTEENTRY* entries)
    : owner_(owner), name_(std::move(name)) {
    std::copy(entries, entries + kEntryCount, entries_);
}

ULONG PaletteObject::Drop() {
    // A dead palette keeps answering 0, so a repeated Release cannot wrap the unsigned count.
    if (!alive_ || references_ == 0) return 0;
    if (--references_ == 0) alive_ = false;
    return references_;
}

ULONG PaletteObject::AddRef() {
    TracedCall call("IDirectDrawPalette::AddRef", name_);
    if (!alive_) return call.Finish(ULONG{0});
    return call.Finish(++references_);
}

ULONG PaletteObject::Release() {
    TracedCall call("IDirectDrawPalette::Release", name_);
    return call.Finish(Drop());
}

HRESULT PaletteObject::GetEntries(DWORD flags, DWORD base, DWORD count, LPPALETTEENTRY entries) {
    TracedCall call("IDirectDrawPalette::GetEntries", name_);
    call.Int(flags).Int(base).Int(count).Pointer(entries);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<HRESULT>(forced));
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    // Testing base first keeps the unsigned subtraction from wrapping. Base 250 allows 6 entries
    // and refuses 7; base 256 passes only with count 0.
    if (flags != 0 || entries == nullptr || base > kEntryCount || count > kEntryCount - base) {
        return call.Finish(DDERR_INVALIDPARAMS);
    }
    std::copy(entries_ + base, entries_ + base + count, entries);
    return call.Finish(DD_OK);
}

HRESULT PaletteObject::SetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries) {
    TracedCall call("IDirectDrawPalette::SetEntries", name_);
    call.Int(flags).Int(start).Int(count).Pointer(entries);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<HRESULT>(forced));
    if (!alive_) return call.Finish(DDERR_INVALIDOBJECT);
    if (flags != 0 || entries == nullptr || start > kEntryCount || count > kEntryCount - start) {
        return call.Finish(DDERR_INVALIDPARAMS);
    }
    std::copy(entries, entries + count, entries_ + start);
    SurfaceObject* primary = owner_->Primary();
    // Changes to a palette that is not on the primary wait in the table until it is attached
    // there.
    if (primary && primary->AttachedPalette() == this) owner_->Present();
    return call.Finish(DD_OK);
}

}  // namespace glimmora::platform
