/* Test-only helper for the Wine tests on several monitors.
 *
 *   monitors_helper.exe count   prints how many monitors Wine lists
 *                               (SM_CMONITORS) and each monitor's rectangle
 *   monitors_helper.exe move    posts two mouse moves, 20 pixels apart along
 *                               y, to the saver's cover window on another
 *                               monitor, as the system would post them when
 *                               the pointer moves there
 *
 * Exit status: 0 when done; 1 when there is no cover window; 2 on a usage
 * error. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC dc, LPRECT area, LPARAM data) {
    MONITORINFO info;
    (void)dc;
    (void)area;
    (void)data;
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) {
        printf("monitor %ldx%ld+%ld+%ld%s\n", info.rcMonitor.right - info.rcMonitor.left,
               info.rcMonitor.bottom - info.rcMonitor.top, info.rcMonitor.left, info.rcMonitor.top,
               (info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : "");
    }
    return TRUE;
}

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "count") == 0) {
        printf("monitors %d\n", GetSystemMetrics(SM_CMONITORS));
        EnumDisplayMonitors(NULL, NULL, PrintMonitor, 0);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "move") == 0) {
        HWND cover = FindWindowA("GlimmoraMonitorCover", NULL);
        if (cover == NULL) {
            printf("no cover window\n");
            return 1;
        }
        PostMessageA(cover, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
        PostMessageA(cover, WM_MOUSEMOVE, 0, MAKELPARAM(100, 120));
        printf("two moves posted to the cover window\n");
        return 0;
    }
    fprintf(stderr, "usage: monitors_helper.exe count|move\n");
    return 2;
}
