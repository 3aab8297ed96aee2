/* A stand-in for the window a screen-saver daemon or a settings dialog gives a
 * hack: a plain mapped top-level window of the given size at (0, 0). Prints
 * its id in decimal, then stays until it is killed; the window goes away with
 * the connection. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: parent_window WIDTH HEIGHT\n");
        return 2;
    }
    const int width = atoi(argv[1]);
    const int height = atoi(argv[2]);
    if (width <= 0 || height <= 0) {
        fprintf(stderr, "parent_window: bad size %s x %s\n", argv[1], argv[2]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "parent_window: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                        (unsigned)width, (unsigned)height, 0,
                                        WhitePixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "glimmora hack parent");
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
    printf("%lu\n", (unsigned long)window);
    fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
