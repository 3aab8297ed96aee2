// The table of our windows, oldest first. Finding a window is a walk: the
// program has one or two.
#include "platform/core/WindowTable.h"

#include <algorithm>

#include "platform/core/Backend.h"

namespace glimmora::platform {

namespace {

// Each window sits behind its own unique_ptr, so a Window* stays good while other entries come and
// go, until its own entry is removed.
std::vector<std::unique_ptr<Window>>& Table() {
    static std::vector<std::unique_ptr<Window>> windows;
    return windows;
}

}  // namespace

Window* FindOwnWindow(HWND handle) {
    if (handle == nullptr) return nullptr;
    for (auto& window : Table()) {
        if (window->handle == handle) return window.get();
    }
    return nullptr;
}

// The result is a copy, so a caller may create or destroy windows while walking it. A handle in it
// can go stale that way and has to be looked up again before use.
std::vector<HWND> OwnWindowHandles() {
    std::vector<HWND> handles;
    for (auto& window : Table()) handles.push_back(window->handle);
    return handles;
}

LRESULT SendToWindow(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindOwnWindow(handle);
    if (window == nullptr || window->procedure == nullptr) return 0;
    // The procedure may destroy this very window, so `window` must not be touched after the call.
    return window->procedure(handle, message, wParam, lParam);
}

bool WindowExists(HWND handle) {
    if (handle == nullptr) return false;
    if (FindOwnWindow(handle)) return true;
    return ActiveBackend().ForeignExists(IdOf(handle));
}

HWND HandleOf(std::uintptr_t id) {
    return reinterpret_cast<HWND>(id);
}

std::uintptr_t IdOf(HWND handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

HWND AddOwnWindow(std::unique_ptr<Window> window) {
    // Read before the move, which leaves `window` null.
    const HWND handle = window->handle;
    Table().push_back(std::move(window));
    return handle;
}

void RemoveOwnWindow(HWND handle) {
    auto& windows = Table();
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [handle](const std::unique_ptr<Window>& window) {
                                     // An unknown handle matches nothing and the table stays as it
                                     // was.
                                     return window->handle == handle;
                                 }),
                  windows.end());
}

void ResetWindowTable() {
    Table().clear();
}

}  // namespace glimmora::platform
