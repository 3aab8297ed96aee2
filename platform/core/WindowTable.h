// The windows of this process: the one place that knows which handles are
// ours, shared by the parts of the core (windows, messages, timers, device
// contexts, DirectDraw). Window classes, creation and destruction are
// Windows.cpp's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/WinTypes.h"
#include "platform/api/WinUser.h"

namespace glimmora::platform {

struct Window {
    HWND handle = nullptr;
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // for a child window; ours or another process's
    int x = 0, y = 0, width = 0, height = 0;
    WNDPROC procedure = nullptr;
    UINT classStyle = 0;
    HBRUSH background = nullptr;
    bool needsPaint = false;
    bool destroying = false;
};

// Our window with this handle, or null (also once its destruction began).
Window* FindOwnWindow(HWND handle);
// Our windows, oldest first.
std::vector<HWND> OwnWindowHandles();
// Calls the window procedure at once, as a sent message; 0 for no window.
LRESULT SendToWindow(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// Our window or another process's.
bool WindowExists(HWND handle);
// The handle an id of the back-end stands for, and back.
HWND HandleOf(std::uintptr_t id);
std::uintptr_t IdOf(HWND handle);

// A window made: it joins the table, newest last; its handle.
HWND AddOwnWindow(std::unique_ptr<Window> window);
// A window destroyed: it leaves the table.
void RemoveOwnWindow(HWND handle);
// No windows.
void ResetWindowTable();

// No window classes and no windows (Windows.cpp).
void ResetWindows();

}  // namespace glimmora::platform
