// Message sequences into the saver window's procedure, full screen (with the
// real engine) or as a preview child: any message number with any wParam and
// lParam, mixed with timer ticks and input taken from the message loop, a
// parent window that goes away, and the end of the window. After every step
// the engine's state must be sound and nothing may have been reported; at the
// end every display object is given back.
//
// A full-screen window can also be one whose display could not be set up:
// the black window without a timer that stays until input closes it.
//
// WM_DESTROY is not sent directly: the platform sends it once, when the window
// is destroyed, which the sequence reaches through WM_CLOSE or the parent.
// Nor is WM_CREATE to a window whose display could not be set up: the engine
// stays bound to the window after a failed start and answers a second start
// for it at once, so a creation message that the platform did not send would
// start the timer of an engine without display.
#include <cstdint>

#include "tests/fuzz/targets/FuzzInput.h"
#include "tests/fuzz/targets/SaverBench.h"

namespace hl = glimmora::headless;

namespace {

constexpr int kMaxSteps = 400;
constexpr glimmora::platform::NativeId kParentId = 0x00500000;

// The messages the saver knows, and a few that it leaves to the default.
const UINT kMessages[] = {
    WM_CREATE,
    WM_SETTEXT,
    WM_PAINT,
    WM_CLOSE,
    WM_ERASEBKGND,
    WM_SHOWWINDOW,
    WM_ACTIVATEAPP,
    WM_SETCURSOR,
    WM_HELP,
    WM_CONTEXTMENU,
    WM_KEYDOWN,
    WM_SYSKEYDOWN,
    WM_SYSCOMMAND,
    WM_TIMER,
    WM_MOUSEMOVE,
    WM_LBUTTONDOWN,
    WM_RBUTTONDOWN,
    WM_MBUTTONDOWN,
    0x0000 /* null */,
    0x0003 /* move */,
    0x0005 /* size */,
    0x000D /* get text */,
    0x0101 /* key up */,
    0x0102 /* char */,
    0x0400 /* first private */,
};
constexpr WPARAM kSystemCommands[] = {SC_SCREENSAVE, SC_NEXTWINDOW, SC_PREVWINDOW, SC_CLOSE,
                                      SC_SCREENSAVE + 1};

uint64_t Parameter(FuzzInput& input) {
    switch (input.U8() % 4) {
        case 0:
            return 0;
        case 1:
            return input.U8();
        case 2:
            return input.U32();
        default:
            return input.U64();
    }
}

void CheckEngine(bool fullScreen, bool displayFailed, size_t boxes) {
    const Glimmora& e = theSaver;
    if (hl::MessageBoxes().size() != boxes) FuzzFailure("a box was shown");
    if (!fullScreen || displayFailed) {
        if (e.ddraw != nullptr) FuzzFailure("an engine without display holds display objects");
        return;
    }
    int set = 0;
    for (int flag : e.used) set += flag;
    if (set != e.usedCount || e.usedCount < 1 || e.usedCount > RotationSize) {
        FuzzFailure("the rotation's flags and count disagree");
    }
    if (e.pattern < 0 || e.pattern >= RotationSize) FuzzFailure("a pattern outside the rotation");
    if (e.cursorX != 0 || e.cursorY < 0 || e.cursorY > e.height) FuzzFailure("the cursor is lost");
    if (e.fadeLevel < 0 || e.fadeLevel > 255) FuzzFailure("the fade level is out of range");
    if (e.fadeStep != -4 && e.fadeStep != 0 && e.fadeStep != 4) FuzzFailure("a bad fade step");
}

// Takes one message from the loop and dispatches it; false once the quit
// message came.
bool PumpMessage(bool withoutTimer) {
    // A window without a timer would wait for ever: something is due soon.
    if (withoutTimer) {
        hl::ScheduleInput(
            hl::Now() + FrameInterval,
            glimmora::platform::InputEvent{glimmora::platform::InputEvent::Kind::Expose, 0});
    }
    MSG msg = {};
    if (!GetMessageA(&msg, nullptr, 0, 0)) return false;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

HWND OpenSaverWindow(bool fullScreen, HWND parent) {
    appInstance = GetModuleHandleA(nullptr);
    if (fullScreen) return saver_test::OpenFullScreenWindow();
    RECT client;
    GetClientRect(parent, &client);
    return saver_test::OpenPreviewWindow(parent, client.right, client.bottom);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FreshSaverProcess();
    hl::SetRecording(false);  // the checks read the engine and the boxes, not the calls
    FuzzInput input(data, size);
    const uint8_t mode = input.U8();
    const bool fullScreen = (mode & 1) == 0;
    const bool displayFails = fullScreen && (mode & 2) != 0;
    HWND parent = nullptr;
    if (!fullScreen) parent = hl::AddForeignWindow(kParentId, 152, 112);
    if (displayFails) hl::FailCall("IDirectDraw::SetDisplayMode", DDERR_UNSUPPORTEDMODE);

    HWND window = OpenSaverWindow(fullScreen, parent);
    if (window == nullptr || (timerId == 0) != displayFails) {
        FuzzFailure("the saver window did not start as it should");
    }
    // A display that cannot be set up is reported, and the start's failure shown.
    const size_t boxes = displayFails ? 2 : 0;
    CheckEngine(fullScreen, displayFails, boxes);
    auto PumpOne = [displayFails] { return PumpMessage(displayFails); };

    bool running = true;
    for (int step = 0; running && step < kMaxSteps && !input.Empty(); ++step) {
        const uint8_t kind = input.U8();
        if (kind < 0xC0) {
            UINT message = kMessages[kind % (sizeof kMessages / sizeof kMessages[0])];
            if (message == WM_CREATE && displayFails) message = WM_PAINT;
            WPARAM wParam = static_cast<WPARAM>(Parameter(input));
            if (message == WM_SYSCOMMAND && (kind & 0x40)) {
                wParam =
                    kSystemCommands[wParam % (sizeof kSystemCommands / sizeof kSystemCommands[0])];
            }
            SaverWndProc(window, message, wParam, static_cast<LPARAM>(Parameter(input)));
        } else if (kind < 0xD0) {
            UINT message = input.U32();
            if (message == WM_DESTROY || (message == WM_CREATE && displayFails)) message = 0;
            const auto wParam = static_cast<WPARAM>(Parameter(input));
            SaverWndProc(window, message, wParam, static_cast<LPARAM>(Parameter(input)));
        } else if (kind < 0xF0) {
            running = PumpOne();
        } else if (kind < 0xFE) {
            const int x = input.U8() * 3;
            const int y = input.U8() * 2;
            switch (kind % 5) {
                case 0:
                    hl::ScheduleInput(hl::Now(), hl::KeyPress(input.U8()));
                    break;
                case 1:
                    hl::ScheduleInput(hl::Now(), hl::ButtonPress(input.U8() % 3, x, y));
                    break;
                case 2:
                    hl::ScheduleInput(hl::Now(), hl::MouseMove(x, y));
                    break;
                case 3:
                    hl::ScheduleInput(hl::Now(), hl::FocusLoss());
                    break;
                default:
                    hl::ScheduleInput(hl::Now(), hl::CloseRequest());
                    break;
            }
            running = PumpOne();
        } else if (parent != nullptr) {
            hl::RemoveForeignWindow(parent);  // the preview's parent goes away
            parent = nullptr;
            running = PumpOne();
        }
        if (running && !IsWindow(window)) {
            // Destroyed: only the quit message and what was posted before it remain.
            while (PumpOne()) {
            }
            running = false;
        }
        CheckEngine(fullScreen, displayFails, boxes);
    }

    if (IsWindow(window)) {
        DestroyWindow(window);
        for (int i = 0; i < 1000 && PumpOne(); ++i) {
        }
    }
    if (IsWindow(window)) FuzzFailure("the window outlived its destruction");
    if (theSaver.ddraw != nullptr || theSaver.primary != nullptr || theSaver.ddpalette != nullptr) {
        FuzzFailure("the display objects were not given back");
    }
    if (hl::MessageBoxes().size() != boxes) FuzzFailure("a box was shown");
    return 0;
}
