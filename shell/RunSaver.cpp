// Registers the saver's window class, creates the saver window and runs its
// message loop.
#include "shell/Shell.h"

namespace {

constexpr WORD SaverIconId = 100;

bool RegisterSaverClass() {
    WNDCLASSA saverClass = {};
    // CS_OWNDC gives the window one lasting DC, which is why the preview text code can call GetDC
    // on each tick without releasing it.
    saverClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    saverClass.lpfnWndProc = SaverWndProc;
    saverClass.hInstance = appInstance;
    saverClass.hIcon = LoadIconA(appInstance, MAKEINTRESOURCEA(SaverIconId));
    // With a class cursor the system would bring the pointer back on mouse moves.
    saverClass.hCursor = nullptr;
    saverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    saverClass.lpszClassName = SaverClassName;
    return RegisterClassA(&saverClass) != 0;
}

}  // namespace

int RunSaver(HWND parent) {
    int width;
    int height;
    DWORD style;
    DWORD extendedStyle;
    const char* title;
    if (parent != nullptr) {
        RECT client;
        GetClientRect(parent, &client);
        // A client rectangle starts at 0,0, so right and bottom are the size. WM_CREATE compares
        // it with the screen: a 152x112 parent gets only the text, one as large as the screen the
        // animation.
        width = client.right;
        height = client.bottom;
        // Set before the window exists, because CreateWindowExA sends WM_CREATE before it returns
        // and the window procedure already reads this flag.
        childPreview = 1;
        style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
        extendedStyle = 0;
        title = PreviewTitle;
    } else {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
        // A second full-screen start brings the running saver forward and ends with status 0,
        // before it registers or creates anything.
        HWND running = FindWindowA(SaverClassName, FullScreenTitle);
        if (running != nullptr && IsWindow(running)) {
            SetForegroundWindow(running);
            return 0;
        }
        style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        extendedStyle = WS_EX_TOPMOST;
        title = FullScreenTitle;
    }

    if (!RegisterSaverClass()) {
        ReportShellFailure("glimmora: cannot register the window class WindowsScreenSaverClass\n");
        return -1;
    }
    HWND window = CreateWindowExA(extendedStyle, SaverClassName, title, style, 0, 0, width, height,
                                  parent, nullptr, appInstance, nullptr);
    if (window == nullptr) {
        ReportShellFailure("glimmora: cannot create the saver window (is a display available?)\n");
        return -1;
    }
    if (!childPreview) SetForegroundWindow(window);

    MSG msg = {};
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // WM_DESTROY posts quitCode: 0 normally, LastingFailureCode after repeated failed ticks.
    return static_cast<int>(msg.wParam);  // the quit message's code
}
