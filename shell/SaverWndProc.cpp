// The saver window's procedures. SaverWndProc answers a few messages itself,
// SaverHandleMessage holds the saver's behaviour, DefSaverProc the default
// handling of a saver window before DefWindowProcA.
#include "engine/Glimmora.h"
#include "platform/MonitorCovers.h"
#include "platform/SeenAgain.h"
#include "shell/Shell.h"

namespace {

const char PreviewText[] = "glimmora 2";
constexpr int PreviewTextX = 18;
constexpr int PreviewTextY = 42;
constexpr COLORREF PreviewTextColour = 0x0AC800;  // red 0, green 200, blue 10

bool IsDroppedSystemCommand(WPARAM command) {
    // Compared whole: the low four bits are not masked.
    return command == SC_NEXTWINDOW || command == SC_PREVWINDOW || command == SC_SCREENSAVE;
}

LRESULT OnCreate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    previewFont = CreateFontA(24, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                              FIXED_PITCH | FF_DONTCARE, "Arial");
    RECT client;
    GetClientRect(hwnd, &client);
    if (client.right < GetSystemMetrics(SM_CXSCREEN) ||
        client.bottom < GetSystemMetrics(SM_CYSCREEN)) {
        textOnly = 1;
    } else {
        textOnly = 0;
        NoteMonitorsBeforeStart();
        if (!theSaver.Init(hwnd, FieldWidth, FieldHeight)) {
            MessageBoxA(nullptr, "Glimmora.Init() failed", "ERROR", MB_OK);
            return 0;
        }
        // The covers of other monitors show what the display shows: the
        // engine keeps its pages in memory for them.
        if (CoverOtherMonitors(hwnd, FieldWidth, FieldHeight)) theSaver.KeepPagesInMemory();
    }
    timerId = static_cast<uint16_t>(SetTimer(hwnd, SaverTimer, FrameInterval, nullptr));
    return DefSaverProc(hwnd, message, wParam, lParam);
}

void DrawPreviewText(HWND hwnd) {
    HDC dc = GetDC(hwnd);  // the class's own DC: not released
    SetBkColor(dc, 0);
    SetTextColor(dc, PreviewTextColour);
    SelectObject(dc, previewFont);
    TextOutA(dc, PreviewTextX, PreviewTextY, PreviewText, sizeof PreviewText - 1);
}

// The engine has already reported this failure. Showing a box on every tick
// would bury the user under boxes (or the terminal under lines, where a box
// does not wait), 33 times a second: the saver ends instead, and its status
// says it failed.
void EndAfterLastingFailure(HWND hwnd) {
    ReportShellFailure("glimmora: the animation failed on two ticks in a row; ending\n");
    quitCode = LastingFailureCode;
    DestroyWindow(hwnd);
}

LRESULT OnTimer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (textOnly) {
        DrawPreviewText(hwnd);
        return DefSaverProc(hwnd, message, wParam, lParam);
    }
    // A tick that arrives from the modal loop of a failure or report box
    // opened by the step in progress runs no step, so a failure that repeats
    // cannot stack boxes.
    if (tickInProgress) return DefSaverProc(hwnd, message, wParam, lParam);
    // Without our timer the engine never got its display (its start failed):
    // a timer message sent by someone else has nothing to step.
    if (timerId == 0) return DefSaverProc(hwnd, message, wParam, lParam);
    tickInProgress = 1;
    LRESULT result;
    if (theSaver.ProForTime(FrameInterval - 1)) {
        failedTicksInARow = 0;
        PresentOnMonitorCovers(theSaver.VisiblePage(), theSaver.Palette());
        result = DefSaverProc(hwnd, message, wParam, lParam);
    } else if (++failedTicksInARow < FailedTicksThatEnd) {
        MessageBoxA(nullptr, "Glimmora.ProForTime(x) failed", "ERROR", MB_OK);
        result = 0;  // the timer keeps running
    } else {
        EndAfterLastingFailure(hwnd);
        result = 0;
    }
    tickInProgress = 0;
    return result;
}

uint32_t Distance(int32_t from, int32_t to) {
    // Signed 32-bit difference of the packed positions, wrapping like the hardware.
    const auto difference =
        static_cast<int32_t>(static_cast<uint32_t>(from) - static_cast<uint32_t>(to));
    return difference < 0 ? 0u - static_cast<uint32_t>(difference)
                          : static_cast<uint32_t>(difference);
}

LRESULT OnMouseMove(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (messageCount >= GraceMessages) {
        const auto position = static_cast<int32_t>(static_cast<uint32_t>(lParam));
        if (lastMousePos == 0) lastMousePos = position;
        // x sits in the low and y in the high half, so any move along y closes.
        if (Distance(lastMousePos, position) > MouseThreshold) {
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        } else {
            lastMousePos = position;
        }
    }
    return DefSaverProc(hwnd, message, wParam, lParam);
}

// The grace keeps the saver from ending on the tail of the input that
// started it. It counts messages, mostly ticks, and none come while nobody
// can see the saver (a lock screen or a window over it, the monitors off):
// after a long stretch unseen it would start over just when someone comes
// back and wants the saver gone. Unseen for longer than the grace lasts, the
// saver is past it; a shorter stretch leaves the count as it is.
LRESULT OnSeenAgain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (wParam > GraceMilliseconds && messageCount < GraceMessages) messageCount = GraceMessages;
    return DefSaverProc(hwnd, message, wParam, lParam);
}

LRESULT OnDestroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (timerId != 0) {
        KillTimer(hwnd, SaverTimer);
        timerId = 0;  // no timer runs any more
    }
    RemoveMonitorCovers();
    if (!textOnly) theSaver.ReleaseObjects();
    return DefSaverProc(hwnd, message, wParam, lParam);
}

LRESULT OnEraseBackground(HWND hwnd, WPARAM wParam) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client,
             static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return 0;
}

}  // namespace

LRESULT CALLBACK SaverWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT:
            return 0;  // the title never changes
        case WM_CREATE:
        case WM_PAINT:
            if (!childPreview) SetCursor(nullptr);
            break;
        case WM_DESTROY:
            PostQuitMessage(quitCode);  // 0 unless a lasting failure ended the saver
            break;
        case WM_HELP:
        case WM_CONTEXTMENU:
            if (childPreview) {
                HWND parent = GetParent(hwnd);
                if (parent != nullptr && IsWindow(parent)) {
                    PostMessageA(parent, message, reinterpret_cast<WPARAM>(parent), lParam);
                }
                return 1;
            }
            break;
        case WM_SYSCOMMAND:
            if (!childPreview && IsDroppedSystemCommand(wParam)) return 0;
            break;
        case WM_TIMER:
            Sleep(0);
            break;
        default:
            break;
    }
    return SaverHandleMessage(hwnd, message, wParam, lParam);
}

LRESULT SaverHandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ++messageCount;
    switch (message) {
        case WM_CREATE:
            return OnCreate(hwnd, message, wParam, lParam);
        case WM_TIMER:
            return OnTimer(hwnd, message, wParam, lParam);
        case WM_MOUSEMOVE:
            return OnMouseMove(hwnd, message, wParam, lParam);
        case SeenAgainMessage:
            return OnSeenAgain(hwnd, message, wParam, lParam);
        case WM_DESTROY:
            return OnDestroy(hwnd, message, wParam, lParam);
        case WM_ERASEBKGND:
            return OnEraseBackground(hwnd, wParam);
        default:
            return DefSaverProc(hwnd, message, wParam, lParam);
    }
}

LRESULT DefSaverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (childPreview) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_CLOSE:
            if (messageCount < GraceMessages) return 0;  // still in the grace
            break;
        case WM_SHOWWINDOW:
            if (wParam) SetCursor(nullptr);
            break;
        case WM_ACTIVATEAPP:
            if (wParam == 0) PostMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        case WM_SETCURSOR:
            SetCursor(nullptr);
            return 1;
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
