// Window classes and windows: creation with WM_CREATE sent before
// CreateWindowExA returns, destruction with WM_DESTROY, the default window
// procedure, and the questions about windows (ours or another process's).
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/WinUser.h"
#include "platform/core/Backend.h"
#include "platform/core/CallTrace.h"
#include "platform/core/CoreParts.h"
#include "platform/core/WindowTable.h"

namespace glimmora::platform {

namespace {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HBRUSH background = nullptr;
};

struct WindowState {
    std::vector<WindowClass> classes;
    // Counts up with each accepted class: the first gets 0xC000, the second 0xC001.
    ATOM nextAtom = 0xC000;
    // Starts false although `cursor` starts null: the pointer is hidden only once the program
    // itself calls SetCursor with null.
    bool cursorHidden = false;
    HCURSOR cursor = nullptr;
};

WindowState& State() {
    static WindowState state;
    return state;
}

// Compares without regard to case. A null `b` equals nothing, so FindWindowA, where null means
// "any", has to test for it first.
bool SameText(const std::string& a, const char* b) {
    if (b == nullptr) return false;
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        // std::tolower is undefined for negative values, which a plain char can give for bytes
        // above 0x7F; hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The pointer leads into the vector of classes, so it holds only until the next registration,
// which may move them.
WindowClass* FindClass(const char* name) {
    for (WindowClass& windowClass : State().classes) {
        if (SameText(windowClass.name, name)) return &windowClass;
    }
    return nullptr;
}

// The back-end's window comes first because its id becomes the handle; the table entry comes next,
// because SendToWindow finds the procedure there; only then can WM_CREATE be sent. The result is
// null for an unknown class, a child without an existing parent, a refusal by the back-end or by
// WM_CREATE, and a window destroyed during its own creation messages.
HWND CreateOwnWindow(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HINSTANCE instance, LPVOID param,
                     HMENU menu) {
    WindowClass* windowClass = FindClass(className);
    if (windowClass == nullptr) return nullptr;
    bool child = (style & WS_CHILD) != 0;
    if (child && (parent == nullptr || !WindowExists(parent))) return nullptr;

    WindowRequest request{};
    request.className = windowClass->name.c_str();
    request.title = title ? title : "";
    // Only a child window hands its parent on. For other windows `parent` is left out here and in
    // the table, and appears just in the CREATESTRUCTA.
    request.parent = child ? IdOf(parent) : 0;
    request.x = x;
    request.y = y;
    // A negative size opens as 0: width -5 becomes 0 here and in the table, while WM_CREATE still
    // sees -5.
    request.width = std::max(width, 0);
    request.height = std::max(height, 0);
    request.topmost = (exStyle & WS_EX_TOPMOST) != 0;
    request.visible = (style & WS_VISIBLE) != 0;
    NativeId id = ActiveBackend().OpenWindow(request);
    // Nothing has joined the table yet, so there is nothing to undo.
    if (id == 0) return nullptr;

    auto window = std::make_unique<Window>();
    window->handle = HandleOf(id);
    window->className = windowClass->name;
    window->title = request.title;
    window->style = style;
    window->exStyle = exStyle;
    window->parent = child ? parent : nullptr;
    window->x = x;
    window->y = y;
    window->width = request.width;
    window->height = request.height;
    // Procedure, style and brush are copied, so the window does not depend on `windowClass`, which
    // a registration during WM_CREATE could leave dangling.
    window->procedure = windowClass->procedure;
    window->classStyle = windowClass->style;
    window->background = windowClass->background;
    const HWND handle = AddOwnWindow(std::move(window));
    // SetCursor tells only the windows that exist when the pointer's state changes; a later one
    // learns of a hidden pointer here.
    ApplyCursorTo(handle);

    CREATESTRUCTA create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cy = height;
    create.cx = width;
    create.y = y;
    create.x = x;
    create.style = static_cast<LONG>(style);
    create.lpszName = title;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    LRESULT created = SendToWindow(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
    // -1 is the procedure's refusal. The window is complete by now, so it takes the full way out,
    // WM_DESTROY included.
    if (created == -1) {
        DestroyOwnWindow(handle);
        return nullptr;
    }
    // The procedure ran in between and may have destroyed the window, so it is looked up again by
    // its handle.
    Window* made = FindOwnWindow(handle);
    if (made == nullptr || made->destroying) return nullptr;
    if (style & WS_VISIBLE) {
        SendToWindow(handle, WM_SHOWWINDOW, TRUE, 0);
        // WM_SHOWWINDOW may have ended the window too, hence another lookup. The flag makes
        // GetMessageA produce the first WM_PAINT.
        if (Window* shown = FindOwnWindow(handle)) shown->needsPaint = true;
    }
    return FindOwnWindow(handle) ? handle : nullptr;
}

}  // namespace

// The window stays in the table while WM_DESTROY runs, so its procedure is still reached and can
// ask about it. Its children follow, each in the same way, then its timers, device context and
// table entry, and the back-end's window last.
BOOL DestroyOwnWindow(HWND handle) {
    Window* window = FindOwnWindow(handle);
    if (window == nullptr || window->destroying) return FALSE;
    // Set before any message goes out: a procedure that calls DestroyWindow again from WM_DESTROY
    // gets FALSE instead of endless recursion.
    window->destroying = true;
    SendToWindow(handle, WM_DESTROY, 0, 0);
    for (HWND other : OwnWindowHandles()) {
        // The list was copied before the loop, so a window in it may have gone with an earlier
        // one; the lookup then gives null.
        Window* child = FindOwnWindow(other);
        if (child && child->parent == handle) DestroyOwnWindow(other);
    }
    // Timers are found by their window's handle and would otherwise go on making WM_TIMER for a
    // window that no longer exists.
    KillTimersOf(handle);
    ForgetWindowDc(handle);
    RemoveOwnWindow(handle);
    // With the table entry gone, a Destroyed event that names this window finds nothing in
    // QueueSink::Deliver and is ignored.
    ActiveBackend().CloseWindow(IdOf(handle));
    return TRUE;
}

void ApplyCursorTo(HWND handle) {
    if (State().cursorHidden) ActiveBackend().ShowCursor(IdOf(handle), false);
}

// Drops everything at once: no WM_DESTROY is sent and the back-end is not asked to close its
// windows.
void ResetWindows() {
    State() = WindowState();
    ResetWindowTable();
}

}  // namespace glimmora::platform

using namespace glimmora::platform;

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    TracedCall call("RegisterClassA");
    call.Text(windowClass ? windowClass->lpszClassName : nullptr);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<ATOM>(forced));
    // A class needs a name and a procedure, and its name must be new regardless of case: after
    // "Saver", registering "SAVER" gives 0. A refusal uses up no atom.
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpszClassName[0] == '\0' || windowClass->lpfnWndProc == nullptr ||
        FindClass(windowClass->lpszClassName) != nullptr) {
        return call.Finish(ATOM{0});
    }
    WindowClass registered;
    registered.name = windowClass->lpszClassName;
    registered.style = windowClass->style;
    registered.procedure = windowClass->lpfnWndProc;
    registered.background = windowClass->hbrBackground;
    State().classes.push_back(registered);
    return call.Finish(State().nextAtom++);
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    TracedCall call("CreateWindowExA");
    call.Int(exStyle).Text(className).Text(windowName).Int(style).Int(x).Int(y).Int(width);
    call.Int(height).Pointer(parent).Pointer(menu).Pointer(instance).Pointer(param);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(TracedCall::FromNumber<HWND>(forced));
    return call.Finish(CreateOwnWindow(exStyle, className, windowName, style, x, y, width, height,
                                       parent, instance, param, menu));
}

BOOL WINAPI DestroyWindow(HWND window) {
    TracedCall call("DestroyWindow");
    call.Pointer(window);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<BOOL>(forced));
    return call.Finish(DestroyOwnWindow(window));
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TracedCall call("DefWindowProcA");
    call.Pointer(window).Int(message).Int(static_cast<long long>(wParam)).Int(lParam);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<LRESULT>(forced));
    Window* own = FindOwnWindow(window);
    if (own == nullptr) return call.Finish(LRESULT{0});
    switch (message) {
        case WM_CLOSE:
            // This frees the Window behind `own`, so the case returns without using it again.
            DestroyOwnWindow(window);
            return call.Finish(LRESULT{0});
        case WM_PAINT: {
            // GetMessageA makes a WM_PAINT for as long as this flag is set, so it must be cleared
            // here or the message would repeat without end. Clearing it before the erase keeps a
            // repaint that is asked for meanwhile.
            own->needsPaint = false;
            HDC dc = WindowDc(window);
            // Sent through the window's own procedure, so the program can paint the background
            // itself; if it passes the message on, the case below fills it.
            SendToWindow(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            return call.Finish(LRESULT{0});
        }
        case WM_ERASEBKGND: {
            // 0 reports that nothing was erased, 1 below that the background was filled.
            if (own->background == nullptr) return call.Finish(LRESULT{0});
            RECT client{0, 0, own->width, own->height};
            FillRectIn(reinterpret_cast<HDC>(wParam), client, own->background);
            return call.Finish(LRESULT{1});
        }
        case WM_SETTEXT:
            // FindWindowA compares with this title, so a renamed window is found under its new
            // name. A null text empties it.
            own->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
            return call.Finish(LRESULT{TRUE});
        case WM_SYSCOMMAND:
            // Windows keeps the low four bits of the command for itself, so 0xF063 still counts as
            // SC_CLOSE, 0xF060. Going through WM_CLOSE leaves the decision to the window's
            // procedure.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendToWindow(window, WM_CLOSE, 0, 0);
            return call.Finish(LRESULT{0});
        default:
            return call.Finish(LRESULT{0});
    }
}

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
    TracedCall call("FindWindowA");
    call.Text(className).Text(windowName);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(TracedCall::FromNumber<HWND>(forced));
    // Our windows are tried first, oldest first, and child windows are passed over. A null class
    // name or title matches any. Nothing in the loop changes the table, so the lookup cannot fail.
    for (HWND handle : OwnWindowHandles()) {
        const Window* window = FindOwnWindow(handle);
        if (window->style & WS_CHILD) continue;
        if (className && !SameText(window->className, className)) continue;
        if (windowName && !SameText(window->title, windowName)) continue;
        return call.Finish(handle);
    }
    NativeId foreign = ActiveBackend().FindForeign(className, windowName);
    // An id of 0 becomes a null handle, the answer for no match.
    return call.Finish(HandleOf(foreign));
}

BOOL WINAPI IsWindow(HWND window) {
    TracedCall call("IsWindow");
    call.Pointer(window);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<BOOL>(forced));
    return call.Finish(WindowExists(window) ? TRUE : FALSE);
}

HWND WINAPI GetParent(HWND window) {
    TracedCall call("GetParent");
    call.Pointer(window);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(TracedCall::FromNumber<HWND>(forced));
    Window* own = FindOwnWindow(window);
    // Only a child window of ours has a parent recorded; our other windows and those of other
    // processes give null.
    return call.Finish(own ? own->parent : nullptr);
}

BOOL WINAPI SetForegroundWindow(HWND window) {
    TracedCall call("SetForegroundWindow");
    call.Pointer(window);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<BOOL>(forced));
    if (!WindowExists(window)) return call.Finish(BOOL{FALSE});
    return call.Finish(ActiveBackend().Raise(IdOf(window)) ? TRUE : FALSE);
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
    TracedCall call("GetClientRect");
    call.Pointer(window).Pointer(rect);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<BOOL>(forced));
    if (rect == nullptr) return call.Finish(BOOL{FALSE});
    // Our own size comes from the table, as requested at creation with negatives raised to 0; only
    // another process's window is a question for the back-end. On failure `rect` is left
    // untouched.
    if (Window* own = FindOwnWindow(window)) {
        *rect = RECT{0, 0, own->width, own->height};
        return call.Finish(BOOL{TRUE});
    }
    Size size{};
    if (window == nullptr || !ActiveBackend().ForeignClientSize(IdOf(window), &size)) {
        return call.Finish(BOOL{FALSE});
    }
    *rect = RECT{0, 0, size.width, size.height};
    return call.Finish(BOOL{TRUE});
}

int WINAPI GetSystemMetrics(int index) {
    TracedCall call("GetSystemMetrics");
    call.Int(index);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<int>(forced));
    // The question has no window, so it is about the newest of ours: the
    // program has one saver window, and during its creation message that is
    // the window deciding whether it fills the screen. Before any window
    // exists, the answer sizes the full-screen window itself.
    const std::vector<HWND> windows = OwnWindowHandles();
    // 0 stands for no window yet.
    NativeId window = windows.empty() ? 0 : IdOf(windows.back());
    Size screen = ActiveBackend().ScreenSize(window);
    if (index == SM_CXSCREEN) return call.Finish(screen.width);
    if (index == SM_CYSCREEN) return call.Finish(screen.height);
    return call.Finish(0);
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    TracedCall call("SetCursor");
    call.Pointer(cursor);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(TracedCall::FromNumber<HCURSOR>(forced));
    WindowState& state = State();
    HCURSOR previous = state.cursor;
    state.cursor = cursor;
    bool hide = cursor == nullptr;
    // The back-end hears only of a change between null and non-null. Going from one cursor to
    // another is just recorded for the next call's return value.
    if (hide != state.cursorHidden) {
        state.cursorHidden = hide;
        for (HWND handle : OwnWindowHandles()) ActiveBackend().ShowCursor(IdOf(handle), !hide);
    }
    return call.Finish(previous);
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    TracedCall call("LoadIconA");
    call.Pointer(instance).Pointer(name);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(TracedCall::FromNumber<HICON>(forced));
    // Icons live in the Windows resources only; elsewhere any icon asked for
    // is a stand-in that nothing draws.
    std::uintptr_t id = reinterpret_cast<std::uintptr_t>(name);
    // A resource number travels as a small pointer value, so number 101 gives 0x7FFF0065. A name
    // given as a real string lies above 0xFFFF and gives 0x7FFFFFFF. The result is never null,
    // which would mean failure.
    std::uintptr_t value = 0x7FFF0000u + (id <= 0xFFFF ? id : 0xFFFF);
    return call.Finish(reinterpret_cast<HICON>(value));
}
