/* Test-only stand-in for the display settings' preview: opens a window,
 * starts the saver inside it with /p and the window's handle, checks that the
 * saver's child window fills the window's client area, and destroys the
 * window when a line (or the end) arrives on standard input. Prints what it
 * finds and then the saver's exit code.
 *
 *   preview_parent.exe <saver path>
 *
 * Exit status: 0 when the saver's child filled the window and the saver ended
 * with 0 after the window was destroyed; 2 on a usage or start-up error, 3 when
 * the saver ended before, 4 when it ended with another code, 5 when it did not
 * end within 10 seconds, 6 when its child window was missing or misplaced. */
#include <stdio.h>
#include <windows.h>

enum { ParentX = 40, ParentY = 40, ParentWidth = 320, ParentHeight = 240 };

static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

static DWORD WINAPI WaitForCloseLine(LPVOID parent) {
    char line[64];
    (void)fgets(line, sizeof line, stdin);
    PostMessageA((HWND)parent, WM_CLOSE, 0, 0);
    return 0;
}

/* Handles this thread's messages for a while: the saver's window creation
 * sends messages to its parent and waits for the answers. */
static void PumpMessages(DWORD milliseconds) {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    MsgWaitForMultipleObjects(0, NULL, FALSE, milliseconds, QS_ALLINPUT);
}

/* Waits up to 10 seconds for the saver's child "Preview" and checks that it
 * sits at 0, 0 in the window's client area with the client area's size. */
static int CheckPreviewChild(HWND parent) {
    HWND child = NULL;
    for (int waited = 0; child == NULL && waited < 10000; waited += 50) {
        child = FindWindowExA(parent, NULL, "WindowsScreenSaverClass", "Preview");
        if (child == NULL) PumpMessages(50);
    }
    if (child == NULL) {
        printf("no preview child\n");
        return 0;
    }
    /* Found during its creation, it becomes visible once created. */
    for (int waited = 0; !IsWindowVisible(child) && waited < 5000; waited += 50) PumpMessages(50);
    RECT client, childRect;
    GetClientRect(parent, &client);
    GetWindowRect(child, &childRect);
    MapWindowPoints(NULL, parent, (POINT*)&childRect, 2);
    LONG style = GetWindowLongA(child, GWL_STYLE);
    printf("preview child at %ld,%ld size %ldx%ld style %08lx in a client area of %ldx%ld\n",
           childRect.left, childRect.top, childRect.right - childRect.left,
           childRect.bottom - childRect.top, (unsigned long)style, client.right, client.bottom);
    fflush(stdout);
    return childRect.left == 0 && childRect.top == 0 && childRect.right == client.right &&
           childRect.bottom == client.bottom && (unsigned long)style == 0x52000000ul;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: preview_parent.exe <saver path>\n");
        return 2;
    }
    WNDCLASSA parentClass = {0};
    parentClass.lpfnWndProc = ParentProc;
    parentClass.hInstance = GetModuleHandleA(NULL);
    parentClass.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    parentClass.lpszClassName = "GlimmoraPreviewParent";
    if (!RegisterClassA(&parentClass)) return 2;
    HWND parent = CreateWindowExA(0, parentClass.lpszClassName, "Preview parent",
                                  WS_POPUP | WS_VISIBLE, ParentX, ParentY, ParentWidth,
                                  ParentHeight, NULL, NULL, parentClass.hInstance, NULL);
    if (parent == NULL) return 2;

    char commandLine[1024];
    snprintf(commandLine, sizeof commandLine, "\"%s\" /p %lu", argv[1],
             (unsigned long)(ULONG_PTR)parent);
    STARTUPINFOA startup = {0};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION saver;
    if (!CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &saver)) {
        fprintf(stderr, "cannot start %s: error %lu\n", commandLine, GetLastError());
        return 2;
    }
    printf("parent %lu\n", (unsigned long)(ULONG_PTR)parent);
    fflush(stdout);
    CloseHandle(CreateThread(NULL, 0, WaitForCloseLine, parent, 0, NULL));

    int misplaced = !CheckPreviewChild(parent);

    int endedEarly = 0;
    MSG msg;
    for (;;) {
        DWORD woke = MsgWaitForMultipleObjects(1, &saver.hProcess, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0 && IsWindow(parent)) {
            endedEarly = 1;
            break;
        }
        int quit = 0;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) quit = 1;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (quit) break;
    }
    if (WaitForSingleObject(saver.hProcess, 10000) != WAIT_OBJECT_0) {
        printf("saver still running\n");
        TerminateProcess(saver.hProcess, 1);
        return 5;
    }
    DWORD code = 0;
    GetExitCodeProcess(saver.hProcess, &code);
    printf("saver exit %lu%s\n", (unsigned long)code, endedEarly ? " (before the window went)" : "");
    if (endedEarly) return 3;
    if (code != 0) return 4;
    return misplaced ? 6 : 0;
}
