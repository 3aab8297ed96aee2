// The saver's process as a test needs it: the shell's state as at program
// start, and the saver window made the way the program makes it.
#pragma once

#include <new>

#include "shell/Shell.h"

namespace saver_test {

// The shell's state as at program start, with the module handle the
// program's entry sets (tests make windows without going through it).
inline void ResetShellState() {
    ::ResetShellState();
    appInstance = GetModuleHandleA(nullptr);
}

// Registers the saver's window class as the program does (without the icon,
// which only the Windows build carries).
inline bool RegisterSaverClass() {
    WNDCLASSA saverClass = {};
    saverClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    saverClass.lpfnWndProc = SaverWndProc;
    saverClass.hInstance = appInstance;
    saverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    saverClass.lpszClassName = SaverClassName;
    return RegisterClassA(&saverClass) != 0;
}

// The full-screen saver window, `width` x `height` (the screen by default).
inline HWND OpenFullScreenWindow(int width = GetSystemMetrics(SM_CXSCREEN),
                                 int height = GetSystemMetrics(SM_CYSCREEN)) {
    RegisterSaverClass();
    return CreateWindowExA(WS_EX_TOPMOST, SaverClassName, FullScreenTitle,
                           WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, width,
                           height, nullptr, nullptr, appInstance, nullptr);
}

// The preview child inside `parent`, `width` x `height`.
inline HWND OpenPreviewWindow(HWND parent, int width, int height) {
    RegisterSaverClass();
    childPreview = 1;
    return CreateWindowExA(0, SaverClassName, PreviewTitle,
                           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height, parent,
                           nullptr, appInstance, nullptr);
}

}  // namespace saver_test
