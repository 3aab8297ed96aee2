// How the parts of the core reach each other. Nothing here is a platform
// call: these are the inner steps that the calls share, so that one call
// made by the core itself is not seen as a call of the program.
#pragma once

#include "platform/api/WinTypes.h"
#include "platform/core/Backend.h"

namespace glimmora::platform {

// Messages and timers (MessageQueue.cpp).
EventSink& CoreEventSink();
void KillTimersOf(HWND window);
void PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ResetMessages();

// Windows (Windows.cpp).
BOOL DestroyOwnWindow(HWND window);
void ApplyCursorTo(HWND window);

// Device contexts (Gdi.cpp).
HDC WindowDc(HWND window);
HDC CreateSurfaceDc(const PageBuffer& page);
void DestroyDc(HDC dc);
void ForgetWindowDc(HWND window);
BOOL FillRectIn(HDC dc, const RECT& rect, HBRUSH brush);
BYTE NearestSystemIndex(COLORREF colour);
void ResetGdi();

// DirectDraw (DirectDraw*.cpp).
void PresentAgain(HWND window);
void ResetDirectDraw();

// The process (Kernel.cpp).
void ResetProcess();

// Everything above, in one go: no windows, classes, timers, messages, device
// contexts or DirectDraw objects are left.
void ResetPlatform();

}  // namespace glimmora::platform
