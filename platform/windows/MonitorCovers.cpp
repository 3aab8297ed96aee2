// The covers of the other monitors on Windows. DirectDraw takes only the
// primary display; every other monitor gets a topmost window that shows the
// visible page, letterboxed, through the current palette: an 8-bit DIB (the
// page the shell hands over) stretched by GDI with the palette as its colour
// table, once per tick. Input in a cover goes on to the saver window, so it
// counts in the saver's grace and mouse rules exactly like input there.
#include <cstring>

#include "geometry/Letterbox.h"
#include "platform/MonitorCovers.h"
#include "platform/windows/CoverReport.h"
#include "platform/windows/PackedPosition.h"

namespace {

using glimmora::platform::PageView;

constexpr const char* CoverClassName = "GlimmoraMonitorCover";
constexpr int MaxCovers = 16;
// The monitors are looked at again about once a second: the system may still
// be moving them about after the mode change (Wine moves the others beside
// the smaller primary a moment later, and lists them late), and monitors come
// and go.
constexpr int LayoutCheckTicks = 33;

// --- The multi-monitor calls, looked up at run time: Windows 95 and NT 4
// lack them, and a program that imports them would not start there at all.

using EnumDisplayMonitorsCall = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
using MonitorFromWindowCall = HMONITOR(WINAPI*)(HWND, DWORD);
using GetMonitorInfoCall = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);

struct MonitorCalls {
    EnumDisplayMonitorsCall enumDisplayMonitors;
    MonitorFromWindowCall monitorFromWindow;
    GetMonitorInfoCall getMonitorInfo;
};

template <class Call>
Call Lookup(HMODULE user, const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(user, name)));
}

bool FindMonitorCalls(MonitorCalls& calls) {
    HMODULE user = GetModuleHandleA("user32.dll");
    if (user == nullptr) return false;
    calls.enumDisplayMonitors = Lookup<EnumDisplayMonitorsCall>(user, "EnumDisplayMonitors");
    calls.monitorFromWindow = Lookup<MonitorFromWindowCall>(user, "MonitorFromWindow");
    calls.getMonitorInfo = Lookup<GetMonitorInfoCall>(user, "GetMonitorInfoA");
    return calls.enumDisplayMonitors != nullptr && calls.monitorFromWindow != nullptr &&
           calls.getMonitorInfo != nullptr;
}

// --- State: one saver window per process, so one set of covers.

struct Cover {
    HWND window;
    RECT area;               // the monitor, in screen coordinates
    glimmora::Rect picture;  // in the cover's client area
};

struct PageBitmap {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

struct CoverState {
    MonitorCalls calls;
    HWND saver;  // set while the saver runs with several monitors
    Cover covers[MaxCovers];
    int count;
    int ticksSinceLayout;
    bool classRegistered;
    int monitorsBeforeStart;  // as the system counted them (0 where it cannot)
    int pageWidth;
    int pageHeight;
    const BYTE* page;  // the page last handed over; null before the first
    PageBitmap bitmap;
    CoverReport report;
};

CoverState state;

// --- Drawing.

void LoadColourTable(const PALETTEENTRY* palette) {
    for (int i = 0; i < 256; ++i) {
        RGBQUAD& colour = state.bitmap.colours[i];
        colour.rgbRed = palette[i].peRed;
        colour.rgbGreen = palette[i].peGreen;
        colour.rgbBlue = palette[i].peBlue;
        colour.rgbReserved = 0;
    }
}

void FillBlack(HDC dc, int left, int top, int right, int bottom) {
    if (left >= right || top >= bottom) return;
    RECT rect = {left, top, right, bottom};
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void DrawPicture(const Cover& cover, HDC dc) {
    const glimmora::Rect& p = cover.picture;
    // Before the first page, and where the picture cannot be drawn, the cover
    // stays black (no lines, or GDI_ERROR, which reads -1 as an int).
    const int lines = state.page == nullptr
                          ? 0
                          : StretchDIBits(dc, p.x, p.y, p.width, p.height, 0, 0, state.pageWidth,
                                          state.pageHeight, state.page,
                                          reinterpret_cast<const BITMAPINFO*>(&state.bitmap),
                                          DIB_RGB_COLORS, SRCCOPY);
    if (lines <= 0) FillBlack(dc, p.x, p.y, p.x + p.width, p.y + p.height);
}

// The bars beside, or above and below, the picture.
void DrawBars(const Cover& cover, HDC dc) {
    const int width = cover.area.right - cover.area.left;
    const int height = cover.area.bottom - cover.area.top;
    const glimmora::Rect& p = cover.picture;
    FillBlack(dc, 0, 0, width, p.y);
    FillBlack(dc, 0, p.y + p.height, width, height);
    FillBlack(dc, 0, p.y, p.x, p.y + p.height);
    FillBlack(dc, p.x + p.width, p.y, width, p.y + p.height);
}

const Cover* CoverOf(HWND window) {
    for (int i = 0; i < state.count; ++i) {
        if (state.covers[i].window == window) return &state.covers[i];
    }
    return nullptr;
}

// --- Input: on to the saver window.

// Mouse positions are handed on in the saver window's client coordinates, as
// if the saver window reached over every monitor. To the mouse rule, which
// compares the packed positions, the pointer is then one pointer: a resting
// pointer keeps its position, and a move from one monitor to another is a
// move like any other.
LRESULT ForwardMouse(HWND cover, UINT message, WPARAM wParam, LPARAM lParam) {
    POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(cover, &point);
    ScreenToClient(state.saver, &point);
    const auto packed = static_cast<LPARAM>(PackedPosition(point.x, point.y));
    return SendMessageA(state.saver, message, wParam, packed);
}

LRESULT CALLBACK CoverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND saver = state.saver;
    const bool saverOpen = saver != nullptr && IsWindow(saver);
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (saverOpen) return ForwardMouse(window, message, wParam, lParam);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (saverOpen) return SendMessageA(saver, message, wParam, lParam);
            return 0;
        case WM_SETCURSOR:
            // The saver hides the cursor, and counts the message.
            if (saverOpen) {
                return SendMessageA(saver, message, reinterpret_cast<WPARAM>(saver), lParam);
            }
            SetCursor(nullptr);
            return TRUE;
        case WM_MOUSEACTIVATE:
            // A click must not take the activation from the saver window,
            // which holds the display; the click itself still goes on.
            return MA_NOACTIVATE;
        case WM_CLOSE:
            // Only the saver decides when it ends; the covers go with it.
            if (saverOpen) PostMessageA(saver, WM_CLOSE, 0, 0);
            return 0;
        case WM_DISPLAYCHANGE:
            state.ticksSinceLayout = LayoutCheckTicks;  // look at the monitors on the next tick
            return 0;
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT paints everything
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (const Cover* cover = CoverOf(window)) {
                DrawBars(*cover, dc);
                DrawPicture(*cover, dc);
            } else {
                FillBlack(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
                          paint.rcPaint.bottom);
            }
            EndPaint(window, &paint);
            return 0;
        }
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

bool RegisterCoverClass() {
    if (state.classRegistered) return true;
    WNDCLASSA coverClass = {};
    coverClass.style = CS_OWNDC;  // keeps its stretch mode
    coverClass.lpfnWndProc = CoverWndProc;
    coverClass.hInstance = GetModuleHandleA(nullptr);
    coverClass.hCursor = nullptr;
    coverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    coverClass.lpszClassName = CoverClassName;
    state.classRegistered = RegisterClassA(&coverClass) != 0;
    return state.classRegistered;
}

// --- Layout: one cover for each monitor but the saver's.

struct Monitors {
    HMONITOR saverMonitor;
    RECT others[MaxCovers];
    int otherCount;
    int total;  // every monitor listed, the saver's included
};

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& found = *reinterpret_cast<Monitors*>(data);
    ++found.total;
    if (monitor == found.saverMonitor || found.otherCount == MaxCovers) return TRUE;
    MONITORINFO info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    if (state.calls.getMonitorInfo(monitor, &info)) {
        found.others[found.otherCount++] = info.rcMonitor;
    }
    return TRUE;
}

Monitors ListMonitors(HWND saver) {
    Monitors found;
    std::memset(&found, 0, sizeof found);
    found.saverMonitor = state.calls.monitorFromWindow(saver, MONITOR_DEFAULTTOPRIMARY);
    state.calls.enumDisplayMonitors(nullptr, nullptr, CollectMonitor,
                                    reinterpret_cast<LPARAM>(&found));
    return found;
}

bool SameArea(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void PlaceCover(Cover& cover, const RECT& area) {
    cover.area = area;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    cover.picture = glimmora::Letterbox(state.pageWidth, state.pageHeight, width, height);
    // Shown without taking the activation from the saver window, which holds
    // the display and the keyboard.
    SetWindowPos(cover.window, HWND_TOPMOST, area.left, area.top, width, height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(cover.window, nullptr, FALSE);
}

bool OpenCover(Cover& cover, const RECT& area) {
    cover.window =
        CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, CoverClassName, "", WS_POPUP, area.left,
                        area.top, area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                        GetModuleHandleA(nullptr), nullptr);
    if (cover.window == nullptr) return false;
    SetStretchBltMode(GetDC(cover.window), COLORONCOLOR);  // the class's own DC
    PlaceCover(cover, area);
    return true;
}

// Brings the covers in line with the monitors: moves those whose monitor
// moved, opens what is missing, closes what is left over.
bool LayOutCovers() {
    const Monitors found = ListMonitors(state.saver);
    Cover* const covers = state.covers;
    bool changed = found.otherCount != state.count;
    int kept = 0;
    for (int i = 0; i < found.otherCount; ++i) {
        if (i < state.count) {
            if (!SameArea(covers[i].area, found.others[i])) {
                PlaceCover(covers[i], found.others[i]);
                changed = true;
            }
            kept = i + 1;
        } else if (OpenCover(covers[kept], found.others[i])) {
            ++kept;
        }
    }
    for (int i = kept; i < state.count; ++i) DestroyWindow(covers[i].window);
    state.count = kept;
    return changed;
}

void ReportLayout() {
    RECT areas[MaxCovers];
    for (int i = 0; i < state.count; ++i) areas[i] = state.covers[i].area;
    state.report.Layout(areas, state.count);
}

void PrepareBitmap() {
    BITMAPINFOHEADER& header = state.bitmap.header;
    std::memset(&header, 0, sizeof header);
    header.biSize = sizeof header;
    header.biWidth = state.pageWidth;
    header.biHeight = -state.pageHeight;  // top row first, like the page
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;
    header.biClrUsed = 256;
    std::memset(state.bitmap.colours, 0, sizeof state.bitmap.colours);  // black until a palette
}

}  // namespace

void NoteMonitorsBeforeStart() {
    state.monitorsBeforeStart = GetSystemMetrics(SM_CMONITORS);
}

bool CoverOtherMonitors(HWND saver, int pageWidth, int pageHeight) {
    // On one monitor nothing is made at all. Just after the mode change the
    // system may list fewer monitors for a while; the covers follow the list.
    if (state.monitorsBeforeStart < 2 && GetSystemMetrics(SM_CMONITORS) < 2) return false;
    if (pageWidth <= 0 || pageHeight <= 0) return false;
    if (!FindMonitorCalls(state.calls) || !RegisterCoverClass()) return false;

    state.saver = saver;
    state.pageWidth = pageWidth;
    state.pageHeight = pageHeight;
    state.page = nullptr;
    PrepareBitmap();
    state.report.Start();
    state.ticksSinceLayout = 0;
    LayOutCovers();
    ReportLayout();
    return true;
}

void PresentOnMonitorCovers(const PageView& page, const PALETTEENTRY* palette) {
    if (state.saver == nullptr) return;
    // Only a page of the size the covers were laid out for; anything else
    // leaves the pictures black rather than reading past the page.
    const bool fits = page.pixels != nullptr && page.width == state.pageWidth &&
                      page.height == state.pageHeight && page.pitch == page.width;
    state.page = fits ? page.pixels : nullptr;
    state.report.TickStarts();

    if (++state.ticksSinceLayout >= LayoutCheckTicks) {
        state.ticksSinceLayout = 0;
        if (LayOutCovers()) ReportLayout();
    }
    LoadColourTable(palette);
    for (int i = 0; i < state.count; ++i) {
        DrawPicture(state.covers[i], GetDC(state.covers[i].window));
    }
    GdiFlush();

    state.report.TickEnds();
}

void RemoveMonitorCovers() {
    if (state.saver == nullptr) return;
    state.report.Finish();
    state.saver = nullptr;  // no cover draws or forwards from here on
    state.page = nullptr;
    const int count = state.count;
    state.count = 0;
    for (int i = 0; i < count; ++i) DestroyWindow(state.covers[i].window);
}
