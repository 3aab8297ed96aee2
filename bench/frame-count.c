/* Counts how often the picture on an X screen changes: the updates per
 * second that a program draws, whatever draws them. Used by steady-cpu.sh.
 *
 *   frame-count SECONDS      (on $DISPLAY; prints "updates per second")
 */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
    double seconds = argc > 1 ? atof(argv[1]) : 0;
    if (seconds <= 0) {
        fprintf(stderr, "usage: frame-count SECONDS\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "frame-count: cannot open the display\n");
        return 1;
    }
    int eventBase, errorBase;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
        fprintf(stderr, "frame-count: the server has no DAMAGE extension\n");
        return 1;
    }
    /* An event for every area drawn; the areas of one update carry the same
     * server time, so an update is counted when the time moves on. */
    Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
    XSync(display, False);
    long updates = 0;
    Time last = 0;
    double start = Now(), end = start + seconds;
    while (Now() < end) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase + XDamageNotify) {
                Time when = ((XDamageNotifyEvent*)&event)->timestamp;
                if (updates == 0 || when - last > 1) ++updates;
                last = when;
            }
        }
        XFlush(display);
        struct pollfd watch = {ConnectionNumber(display), POLLIN, 0};
        int left = (int)((end - Now()) * 1000);
        if (left > 0) poll(&watch, 1, left);
    }
    printf("%.2f\n", updates / (Now() - start));
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    return 0;
}
