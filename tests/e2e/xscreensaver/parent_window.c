/* A stand-in for the window a screen-saver daemon or a settings dialog gives a
 * hack: a plain mapped top-level window of the given size at (0, 0). Prints
 * its id in decimal, then stays until it is killed; the window goes away with
 * the connection.
 *
 * With "input" as a third argument it also selects key presses, button
 * presses and pointer motion, as a daemon does to end its hack, and prints a
 * line for each that reaches it ("key", "button N", "motion"): events land
 * here only when no window of the hack inside it takes them. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const int wantsInput = argc == 4 && strcmp(argv[3], "input") == 0;
    if (argc != 3 && !wantsInput) {
        fprintf(stderr, "usage: parent_window WIDTH HEIGHT [input]\n");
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
    long mask = StructureNotifyMask;
    if (wantsInput) mask |= KeyPressMask | ButtonPressMask | PointerMotionMask;
    XSelectInput(display, window, mask);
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
        if (event.type == KeyPress) {
            printf("key\n");
        } else if (event.type == ButtonPress) {
            printf("button %u\n", event.xbutton.button);
        } else if (event.type == MotionNotify) {
            printf("motion\n");
        } else {
            continue;
        }
        fflush(stdout);
    }
}
