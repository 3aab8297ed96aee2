// Device contexts, fonts, brushes and text: the state GDI keeps per device
// context (colours, selected font and brush) and drawing into a window or an
// 8-bit DirectDraw page.
#include <algorithm>
#include <map>
#include <string>

#include "platform/api/WinGdi.h"
#include "platform/api/WinUser.h"
#include "platform/core/Backend.h"
#include "platform/core/CallTrace.h"
#include "platform/core/CoreParts.h"
#include "platform/core/WindowTable.h"

namespace glimmora::platform {

namespace {

// Keeps all GDI objects in maps from invented handles to their data, and draws fills and text for
// a device context according to its target. Window targets go to the back-end with full colours,
// page targets are written as 8-bit palette indexes, and the screen target accepts drawing without
// showing it. The program's calls trace their arguments and honour a forced result before they
// touch this state, while surfaces and windows use the internal functions directly. Device
// contexts start with a stock font and brush, and SelectObject swaps in others by handle. ResetGdi
// throws the whole state away.
constexpr int kStockObjectCount = 18;
constexpr int kSystemFont = 13;
constexpr int kWhiteBrush = 0;
constexpr int kNullBrush = 5;

struct Font {
    int height = 0;
    std::string face;
    bool fixedPitch = false;
};

struct Brush {
    COLORREF colour = 0;
    bool hollow = false;
};

// A context made without a target is a screen context. window matters only for Window and page
// only for Page.
struct DeviceContext {
    enum class Target { Window, Page, Screen } target = Target::Screen;
    HWND window = nullptr;
    // Points into memory owned elsewhere, so the context must be destroyed before that memory
    // goes.
    PageBuffer page{};
    COLORREF backColour = RGB(255, 255, 255);
    COLORREF textColour = RGB(0, 0, 0);
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
};

struct GdiState {
    // One counter serves device contexts, fonts and brushes, so a handle value is found in at most
    // one of the maps. SelectObject tells the kinds apart by this.
    std::uintptr_t nextHandle = 0x00A00000;
    std::map<std::uintptr_t, DeviceContext> dcs;
    std::map<std::uintptr_t, Font> fonts;
    std::map<std::uintptr_t, Brush> brushes;
    // Each handle listed here must also be in dcs, because WindowDc uses the looked-up context
    // without a null check.
    std::map<HWND, HDC> windowDcs;
    HDC screenDc = nullptr;
    HGDIOBJ stock[kStockObjectCount] = {};
};

GdiState& State() {
    static GdiState state;
    return state;
}

// Steps first and returns then, so the first handle is 0x00A00010 and the next 0x00A00020.
std::uintptr_t NewHandle() {
    State().nextHandle += 0x10;
    return State().nextHandle;
}

std::uintptr_t Key(const void* handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

// The pointer stays valid while other entries are added, as std::map does not move its elements,
// but not after DestroyDc for the same handle.
DeviceContext* FindDc(HDC dc) {
    auto it = State().dcs.find(Key(dc));
    return it == State().dcs.end() ? nullptr : &it->second;
}

// Makes a stock object on first request and returns the same handle afterwards. Indexes 0 to 4
// give solid brushes from white to black, 5 the hollow brush and 13 the system font; the rest give
// null.
HGDIOBJ Stock(int index) {
    if (index < 0 || index >= kStockObjectCount) return nullptr;
    GdiState& state = State();
    if (state.stock[index] != nullptr) return state.stock[index];
    static const COLORREF kBrushColours[] = {RGB(255, 255, 255), RGB(192, 192, 192),
                                             RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
    std::uintptr_t handle = NewHandle();
    if (index <= kNullBrush) {
        Brush brush;
        brush.hollow = index == kNullBrush;
        // The colour table has five entries, so the hollow brush at index 5 must not look itself
        // up.
        if (!brush.hollow) brush.colour = kBrushColours[index];
        state.brushes[handle] = brush;
    } else if (index == kSystemFont) {
        state.fonts[handle] = Font{};
    } else {
        return nullptr;
    }
    state.stock[index] = reinterpret_cast<HGDIOBJ>(handle);
    return state.stock[index];
}

// Font and brush of the prototype are overwritten with the stock ones. In a fresh state the font
// takes handle 0x00A00010, the brush 0x00A00020 and the context 0x00A00030.
HDC NewDc(const DeviceContext& prototype) {
    DeviceContext dc = prototype;
    dc.font = static_cast<HFONT>(Stock(kSystemFont));
    dc.brush = static_cast<HBRUSH>(Stock(kWhiteBrush));
    std::uintptr_t handle = NewHandle();
    State().dcs[handle] = dc;
    return reinterpret_cast<HDC>(handle);
}

// Restores only what the program can change through the setters and SelectObject; the target and
// the handle stay.
void ResetDcState(DeviceContext& dc) {
    dc.backColour = RGB(255, 255, 255);
    dc.textColour = RGB(0, 0, 0);
    dc.font = static_cast<HFONT>(Stock(kSystemFont));
    dc.brush = static_cast<HBRUSH>(Stock(kWhiteBrush));
}

// The colours of the default palette that GDI keeps fixed in every 8-bit
// mode, with their palette indexes.
struct SystemColour {
    BYTE index;
    BYTE red, green, blue;
};
constexpr SystemColour kSystemColours[] = {
    {0, 0, 0, 0},         {1, 128, 0, 0},     {2, 0, 128, 0},       {3, 128, 128, 0},
    {4, 0, 0, 128},       {5, 128, 0, 128},   {6, 0, 128, 128},     {7, 192, 192, 192},
    {8, 192, 220, 192},   {9, 166, 202, 240}, {246, 255, 251, 240}, {247, 160, 160, 164},
    {248, 128, 128, 128}, {249, 255, 0, 0},   {250, 0, 255, 0},     {251, 255, 255, 0},
    {252, 0, 0, 255},     {253, 255, 0, 255}, {254, 0, 255, 255},   {255, 255, 255, 255},
};

// Clips the rectangle to the page and leaves right and bottom out. From left -5 to right 10 it
// writes columns 0 to 9; a rectangle wholly outside makes the loops run zero times.
void FillPage(const PageBuffer& page, const RECT& rect, BYTE index) {
    int left = std::max<int>(rect.left, 0);
    int top = std::max<int>(rect.top, 0);
    int right = std::min<int>(rect.right, page.width);
    int bottom = std::min<int>(rect.bottom, page.height);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) page.pixels[y * page.pitch + x] = index;
    }
}

}  // namespace

// Picks the entry with the smallest squared distance in red, green and blue. RGB(200, 200, 200) is
// 3 * 64 = 192 away from index 7 and 64 + 400 + 64 = 528 from index 8, so it becomes 7.
BYTE NearestSystemIndex(COLORREF colour) {
    int red = GetRValue(colour), green = GetGValue(colour), blue = GetBValue(colour);
    BYTE best = 0;
    int bestDistance = -1;
    for (const SystemColour& candidate : kSystemColours) {
        int dr = red - candidate.red, dg = green - candidate.green, db = blue - candidate.blue;
        int distance = dr * dr + dg * dg + db * db;
        // The negative start value lets the first candidate in. The strict comparison means that
        // on a tie the earlier table entry wins.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = candidate.index;
        }
    }
    return best;
}

// A window has one handle for as long as it is remembered, and asking again returns that handle.
// With CS_OWNDC, colours, font and brush carry over from the last use; otherwise they go back to
// the defaults. Windows that FindOwnWindow does not know get null.
HDC WindowDc(HWND window) {
    Window* own = FindOwnWindow(window);
    if (own == nullptr) return nullptr;
    auto it = State().windowDcs.find(window);
    if (it != State().windowDcs.end()) {
        // Without a device context of its own, a window gets a fresh one each time.
        if (!(own->classStyle & CS_OWNDC)) ResetDcState(*FindDc(it->second));
        return it->second;
    }
    DeviceContext prototype;
    prototype.target = DeviceContext::Target::Window;
    prototype.window = window;
    HDC dc = NewDc(prototype);
    State().windowDcs[window] = dc;
    return dc;
}

// Makes a new context on every call and does not record it outside dcs, so the caller has to keep
// the handle and pass it to DestroyDc.
HDC CreateSurfaceDc(const PageBuffer& page) {
    DeviceContext prototype;
    prototype.target = DeviceContext::Target::Page;
    prototype.page = page;
    return NewDc(prototype);
}

void DestroyDc(HDC dc) {
    State().dcs.erase(Key(dc));
}

// Removes both entries together, so that no window is left pointing at an erased context. A window
// that was never asked for a context is simply skipped.
void ForgetWindowDc(HWND window) {
    auto it = State().windowDcs.find(window);
    if (it == State().windowDcs.end()) return;
    DestroyDc(it->second);
    State().windowDcs.erase(it);
}

// Fails only when the context or the brush is unknown. A hollow brush and a screen target draw
// nothing and still count as success.
BOOL FillRectIn(HDC dc, const RECT& rect, HBRUSH brushHandle) {
    DeviceContext* context = FindDc(dc);
    auto brush = State().brushes.find(Key(brushHandle));
    if (context == nullptr || brush == State().brushes.end()) return FALSE;
    if (brush->second.hollow) return TRUE;
    COLORREF colour = brush->second.colour;
    switch (context->target) {
        case DeviceContext::Target::Window:
            ActiveBackend().FillRect(IdOf(context->window), rect, colour);
            break;
        case DeviceContext::Target::Page:
            // A page stores palette indexes, so the colour is reduced to the nearest of the fixed
            // system colours, whatever palette the surface carries.
            FillPage(context->page, rect, NearestSystemIndex(colour));
            break;
        case DeviceContext::Target::Screen:
            break;
    }
    return TRUE;
}

// Handle numbering starts over too, so the same values come out again and handles from before the
// reset must not be kept.
void ResetGdi() {
    State() = GdiState();
}

}  // namespace glimmora::platform

using namespace glimmora::platform;

HDC WINAPI GetDC(HWND window) {
    TracedCall call("GetDC");
    call.Pointer(window);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(TracedCall::FromNumber<HDC>(forced));
    if (window == nullptr) {
        GdiState& state = State();
        // The screen context is made once and shared. Unlike a window's, it is not reset on later
        // calls, so colours and selected objects persist.
        if (state.screenDc == nullptr) state.screenDc = NewDc(DeviceContext{});
        return call.Finish(state.screenDc);
    }
    return call.Finish(WindowDc(window));
}

int WINAPI ReleaseDC(HWND window, HDC dc) {
    TracedCall call("ReleaseDC");
    call.Pointer(window).Pointer(dc);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<int>(forced));
    DeviceContext* context = FindDc(dc);
    // Nothing is destroyed: window and screen contexts stay in the maps for the next GetDC. A page
    // context gives 0, as it belongs to its surface and ends through the surface's own ReleaseDC.
    bool released = context && context->target != DeviceContext::Target::Page;
    return call.Finish(released ? 1 : 0);
}

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    TracedCall call("FillRect");
    call.Pointer(dc);
    if (rect) {
        call.Int(rect->left).Int(rect->top).Int(rect->right).Int(rect->bottom);
    } else {
        call.Pointer(rect);
    }
    call.Pointer(brush);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<int>(forced));
    if (rect == nullptr) return call.Finish(0);
    return call.Finish(static_cast<int>(FillRectIn(dc, *rect, brush)));
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR faceName) {
    TracedCall call("CreateFontA");
    call.Int(height).Int(width).Int(escapement).Int(orientation).Int(weight).Int(italic);
    call.Int(underline).Int(strikeOut).Int(charSet).Int(outPrecision).Int(clipPrecision);
    call.Int(quality).Int(pitchAndFamily).Text(faceName);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(TracedCall::FromNumber<HFONT>(forced));
    Font font;
    // A negative height asks for the character height, a positive one for
    // the cell height; both are taken as the cell height here.
    font.height = height < 0 ? -height : height;
    font.face = faceName ? faceName : "";
    // The low two bits hold the pitch and the higher ones the font family. FIXED_PITCH with
    // FF_MODERN is 0x31, and 0x31 & 3 leaves 1, which is FIXED_PITCH.
    font.fixedPitch = (pitchAndFamily & 0x3) == FIXED_PITCH;
    // Equal arguments still give a new font and handle on every call. Width, weight, style and the
    // other values are traced but not stored.
    std::uintptr_t handle = NewHandle();
    State().fonts[handle] = font;
    return call.Finish(reinterpret_cast<HFONT>(handle));
}

HGDIOBJ WINAPI GetStockObject(int object) {
    TracedCall call("GetStockObject");
    call.Int(object);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(TracedCall::FromNumber<HGDIOBJ>(forced));
    return call.Finish(Stock(object));
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    TracedCall call("SelectObject");
    call.Pointer(dc).Pointer(object);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(TracedCall::FromNumber<HGDIOBJ>(forced));
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return call.Finish(HGDIOBJ{nullptr});
    GdiState& state = State();
    // The handle alone decides the kind. The result is the earlier object of the same kind, which
    // the program can select again to restore the context.
    if (state.fonts.count(Key(object))) {
        HGDIOBJ previous = context->font;
        context->font = static_cast<HFONT>(object);
        return call.Finish(previous);
    }
    if (state.brushes.count(Key(object))) {
        HGDIOBJ previous = context->brush;
        context->brush = static_cast<HBRUSH>(object);
        return call.Finish(previous);
    }
    return call.Finish(HGDIOBJ{nullptr});
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
    TracedCall call("SetBkColor");
    call.Pointer(dc).Int(colour);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<COLORREF>(forced));
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return call.Finish(COLORREF{CLR_INVALID});
    COLORREF previous = context->backColour;
    // The top byte is dropped, so 0x02123456 is kept as 0x00123456. A stored colour can therefore
    // not be mistaken for CLR_INVALID, the answer for an unknown context.
    context->backColour = colour & 0x00FFFFFF;
    return call.Finish(previous);
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
    TracedCall call("SetTextColor");
    call.Pointer(dc).Int(colour);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<COLORREF>(forced));
    DeviceContext* context = FindDc(dc);
    if (context == nullptr) return call.Finish(COLORREF{CLR_INVALID});
    COLORREF previous = context->textColour;
    // Only later text is affected, since TextOutA reads the colour at the time it draws.
    context->textColour = colour & 0x00FFFFFF;
    return call.Finish(previous);
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    TracedCall call("TextOutA");
    call.Pointer(dc).Int(x).Int(y).TextN(text, length).Int(length);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<BOOL>(forced));
    DeviceContext* context = FindDc(dc);
    // Length 0 is valid even with null text, which is then replaced by an empty string; null with
    // a positive length is refused.
    if (context == nullptr || length < 0 || (text == nullptr && length > 0)) {
        return call.Finish(BOOL{FALSE});
    }
    // The key is present because a context's font comes from Stock or from a handle SelectObject
    // found in fonts, and single fonts are not erased.
    const Font& font = State().fonts[Key(context->font)];
    TextLine line{};
    line.x = x;
    line.y = y;
    line.text = text ? text : "";
    line.length = length;
    line.fontHeight = font.height;
    // Borrowed from the stored font, which has to stay in the map until the back-end call returns.
    line.fontFace = font.face.c_str();
    line.fixedPitch = font.fixedPitch;
    line.textColour = context->textColour;
    line.backColour = context->backColour;
    line.opaque = true;
    switch (context->target) {
        case DeviceContext::Target::Window:
            ActiveBackend().DrawText(IdOf(context->window), line);
            break;
        case DeviceContext::Target::Page:
            // Text on a page needs both colours as indexes, because the line is opaque and its
            // background is drawn too.
            ActiveBackend().RasteriseText(context->page, line,
                                          NearestSystemIndex(context->textColour),
                                          NearestSystemIndex(context->backColour));
            break;
        case DeviceContext::Target::Screen:
            break;
    }
    return call.Finish(BOOL{TRUE});
}
