// The covers of the other monitors on Windows. DirectDraw takes only the
// primary display; every other monitor gets a topmost window that shows the
// visible page, letterboxed, through the current palette: an 8-bit DIB (the
// engine's copy of the page) stretched by GDI with the palette as its colour
// table, once per tick. Input in a cover goes on to the saver window, so it
// counts in the saver's grace and mouse rules exactly like input there.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geometry/Letterbox.h"
#include "engine/Glimmora.h"
#include "engine/PageMirror.h"
#include "shell/CoverGeometry.h"
#include "shell/MonitorCovers.h"
#include "shell/Shell.h"

namespace {

constexpr const char* CoverClassName = "GlimmoraMonitorCover";
constexpr int MaxCovers = 16;
// The monitors are looked at again about once a second: the system may still
// be moving them about after the mode change (Wine moves the others beside
// the smaller primary a moment later, and lists them late), and monitors come
// and go.
constexpr int LayoutCheckTicks = 33;
constexpr int ReportTicks = 100;  // ticks between two timing lines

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

// --- State, one saver window per process.

struct Cover {
    HWND window;
    RECT area;                    // the monitor, in screen coordinates
    glimmora::Rect picture;  // in the cover's client area
};

MonitorCalls monitorCalls;
HWND saverWindow = nullptr;  // set while the saver runs with several monitors
Cover covers[MaxCovers];
int coverCount = 0;
int ticksSinceLayout = 0;
bool classRegistered = false;
int monitorsBeforeStart = 0;  // as the system counted them (0 where it cannot)

// The engine's copies of its two pages, attached while the saver runs with
// several monitors.
unsigned char pageCopies[2][FieldHeight * FieldWidth];
PageMirror mirror = {{pageCopies[0], pageCopies[1]}, FieldWidth, FieldHeight, 0};

struct PageBitmap {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
} bitmap;

// --- Report, for whoever checks or measures the covers: with the
// environment variable GLIMMORA_COVER_REPORT set, a line for every layout of
// the covers and one every 100 ticks with the time they took.

struct Report {
    bool on;
    LARGE_INTEGER frequency;
    LONGLONG sum;
    LONGLONG longest;
    int ticks;
} report;

void ReportLine(const char* line) {
    OutputDebugStringA(line);
    std::fputs(line, stderr);
    std::fflush(stderr);  // the runtime holds standard error back when it is a file
}

void ReportLayout() {
    char line[64 + MaxCovers * 48];
    int used = std::snprintf(line, sizeof line, "glimmora: monitor covers: %d", coverCount);
    for (int i = 0; i < coverCount; ++i) {
        const RECT& a = covers[i].area;
        used += std::snprintf(line + used, sizeof line - used, " %ldx%ld+%ld+%ld", a.right - a.left,
                              a.bottom - a.top, a.left, a.top);
    }
    std::snprintf(line + used, sizeof line - used, "\n");
    ReportLine(line);
}

void ReportTiming() {
    if (report.ticks == 0) return;
    const double perMicrosecond = static_cast<double>(report.frequency.QuadPart) / 1e6;
    char line[160];
    std::snprintf(line, sizeof line,
                  "glimmora: monitor covers: %d ticks, %.1f us a tick on average, %.1f us at "
                  "most\n",
                  report.ticks, static_cast<double>(report.sum) / report.ticks / perMicrosecond,
                  static_cast<double>(report.longest) / perMicrosecond);
    ReportLine(line);
    report.sum = 0;
    report.longest = 0;
    report.ticks = 0;
}

// --- Drawing.

void LoadColourTable() {
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& entry = theSaver.entries[i];
        bitmap.colours[i].rgbRed = entry.peRed;
        bitmap.colours[i].rgbGreen = entry.peGreen;
        bitmap.colours[i].rgbBlue = entry.peBlue;
        bitmap.colours[i].rgbReserved = 0;
    }
}

void FillBlack(HDC dc, int left, int top, int right, int bottom) {
    if (left >= right || top >= bottom) return;
    RECT rect = {left, top, right, bottom};
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void DrawPicture(const Cover& cover, HDC dc) {
    const glimmora::Rect& p = cover.picture;
    const int lines = StretchDIBits(
        dc, p.x, p.y, p.width, p.height, 0, 0, FieldWidth, FieldHeight, mirror.pages[mirror.shown],
        reinterpret_cast<const BITMAPINFO*>(&bitmap), DIB_RGB_COLORS, SRCCOPY);
    // Where the picture cannot be drawn the cover stays black (no lines, or
    // GDI_ERROR, which reads -1 as an int).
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
    for (int i = 0; i < coverCount; ++i) {
        if (covers[i].window == window) return &covers[i];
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
    ScreenToClient(saverWindow, &point);
    const auto packed = static_cast<LPARAM>(PackedPosition(point.x, point.y));
    return SendMessageA(saverWindow, message, wParam, packed);
}

LRESULT CALLBACK CoverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool saverOpen = saverWindow != nullptr && IsWindow(saverWindow);
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (saverOpen) return ForwardMouse(window, message, wParam, lParam);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (saverOpen) return SendMessageA(saverWindow, message, wParam, lParam);
            return 0;
        case WM_SETCURSOR:
            // The saver hides the cursor, and counts the message.
            if (saverOpen) {
                return SendMessageA(saverWindow, message, reinterpret_cast<WPARAM>(saverWindow),
                                    lParam);
            }
            SetCursor(nullptr);
            return TRUE;
        case WM_MOUSEACTIVATE:
            // A click must not take the activation from the saver window,
            // which holds the display; the click itself still goes on.
            return MA_NOACTIVATE;
        case WM_CLOSE:
            // Only the saver decides when it ends; the covers go with it.
            if (saverOpen) PostMessageA(saverWindow, WM_CLOSE, 0, 0);
            return 0;
        case WM_DISPLAYCHANGE:
            ticksSinceLayout = LayoutCheckTicks;  // look at the monitors on the next tick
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
    if (classRegistered) return true;
    WNDCLASSA coverClass = {};
    coverClass.style = CS_OWNDC;  // keeps its stretch mode
    coverClass.lpfnWndProc = CoverWndProc;
    coverClass.hInstance = appInstance;
    coverClass.hCursor = nullptr;
    coverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    coverClass.lpszClassName = CoverClassName;
    classRegistered = RegisterClassA(&coverClass) != 0;
    return classRegistered;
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
    if (monitorCalls.getMonitorInfo(monitor, &info)) {
        found.others[found.otherCount++] = info.rcMonitor;
    }
    return TRUE;
}

Monitors ListMonitors(HWND saver) {
    Monitors found;
    std::memset(&found, 0, sizeof found);
    found.saverMonitor = monitorCalls.monitorFromWindow(saver, MONITOR_DEFAULTTOPRIMARY);
    monitorCalls.enumDisplayMonitors(nullptr, nullptr, CollectMonitor,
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
    cover.picture = glimmora::Letterbox(FieldWidth, FieldHeight, width, height);
    // Shown without taking the activation from the saver window, which holds
    // the display and the keyboard.
    SetWindowPos(cover.window, HWND_TOPMOST, area.left, area.top, width, height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(cover.window, nullptr, FALSE);
}

bool OpenCover(Cover& cover, const RECT& area) {
    cover.window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, CoverClassName, "", WS_POPUP,
                                   area.left, area.top, area.right - area.left,
                                   area.bottom - area.top, nullptr, nullptr, appInstance, nullptr);
    if (cover.window == nullptr) return false;
    SetStretchBltMode(GetDC(cover.window), COLORONCOLOR);  // the class's own DC
    PlaceCover(cover, area);
    return true;
}

// Brings the covers in line with the monitors: moves those whose monitor
// moved, opens what is missing, closes what is left over.
bool LayOutCovers() {
    const Monitors found = ListMonitors(saverWindow);
    bool changed = found.otherCount != coverCount;
    int kept = 0;
    for (int i = 0; i < found.otherCount; ++i) {
        if (i < coverCount) {
            if (!SameArea(covers[i].area, found.others[i])) {
                PlaceCover(covers[i], found.others[i]);
                changed = true;
            }
            kept = i + 1;
        } else if (OpenCover(covers[kept], found.others[i])) {
            ++kept;
        }
    }
    for (int i = kept; i < coverCount; ++i) DestroyWindow(covers[i].window);
    coverCount = kept;
    return changed;
}

}  // namespace

void NoteMonitorsBeforeStart() {
    monitorsBeforeStart = GetSystemMetrics(SM_CMONITORS);
}

void CoverOtherMonitors(HWND saver) {
    // On one monitor nothing is made at all. Just after the mode change the
    // system may list fewer monitors for a while; the covers follow the list.
    if (monitorsBeforeStart < 2 && GetSystemMetrics(SM_CMONITORS) < 2) return;
    if (!FindMonitorCalls(monitorCalls) || !RegisterCoverClass()) return;

    saverWindow = saver;
    std::memset(pageCopies, 0, sizeof pageCopies);  // the pages start black too
    mirror.shown = 0;
    AttachPageMirror(&mirror);

    std::memset(&bitmap.header, 0, sizeof bitmap.header);
    bitmap.header.biSize = sizeof bitmap.header;
    bitmap.header.biWidth = FieldWidth;
    bitmap.header.biHeight = -FieldHeight;  // top row first, like the page
    bitmap.header.biPlanes = 1;
    bitmap.header.biBitCount = 8;
    bitmap.header.biCompression = BI_RGB;
    bitmap.header.biClrUsed = 256;
    LoadColourTable();

    report = Report{};
    report.on = std::getenv("GLIMMORA_COVER_REPORT") != nullptr &&
                QueryPerformanceFrequency(&report.frequency) && report.frequency.QuadPart > 0;
    ticksSinceLayout = 0;
    LayOutCovers();
    if (report.on) ReportLayout();
}

void RedrawMonitorCovers() {
    if (saverWindow == nullptr) return;
    LARGE_INTEGER start = {};
    if (report.on) QueryPerformanceCounter(&start);

    if (++ticksSinceLayout >= LayoutCheckTicks) {
        ticksSinceLayout = 0;
        if (LayOutCovers() && report.on) ReportLayout();
    }
    LoadColourTable();
    for (int i = 0; i < coverCount; ++i) DrawPicture(covers[i], GetDC(covers[i].window));
    GdiFlush();

    if (report.on) {
        LARGE_INTEGER end;
        QueryPerformanceCounter(&end);
        const LONGLONG spent = end.QuadPart - start.QuadPart;
        report.sum += spent;
        if (spent > report.longest) report.longest = spent;
        if (++report.ticks == ReportTicks) ReportTiming();
    }
}

void RemoveMonitorCovers() {
    if (saverWindow == nullptr) return;
    if (report.on) ReportTiming();
    report.on = false;
    AttachPageMirror(nullptr);
    saverWindow = nullptr;  // no cover draws or forwards from here on
    const int count = coverCount;
    coverCount = 0;
    for (int i = 0; i < count; ++i) DestroyWindow(covers[i].window);
}
