/* A mouse for the Wayland tests, through sway's virtual-pointer protocol.
 *
 *   virtual_input STEP...
 *     motion DX DY     move the pointer by DX, DY (layout pixels)
 *     button NAME      press and release left, right or middle
 *     wait MS          pause
 *
 * Makes a virtual pointer on the compositor's seat and gives its clients
 * half a second to see the new device before the first step: a client only
 * gets pointer events once it has asked for the pointer, which it does when
 * the seat says it has one. Each step is sent as a frame of its own. Ends
 * with status 0, or 1 with the reason on standard error. */
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct wl_seat* seat;

static void on_global(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    } else if (strcmp(interface, wl_seat_interface.name) == 0 && seat == NULL) {
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    }
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static uint32_t now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

static void pause_ms(long ms) {
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}

static int fail(const char* why) {
    fprintf(stderr, "virtual_input: %s\n", why);
    return 1;
}

int main(int argc, char** argv) {
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) return fail("no Wayland compositor (WAYLAND_DISPLAY)");
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (manager == NULL) return fail("the compositor has no virtual pointers");

    struct zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    pause_ms(500);

    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "motion") == 0 && i + 2 < argc) {
            double dx = atof(argv[i + 1]), dy = atof(argv[i + 2]);
            zwlr_virtual_pointer_v1_motion(pointer, now_ms(), wl_fixed_from_double(dx),
                                           wl_fixed_from_double(dy));
            i += 2;
        } else if (strcmp(argv[i], "button") == 0 && i + 1 < argc) {
            const char* name = argv[++i];
            uint32_t button = strcmp(name, "left") == 0     ? BTN_LEFT
                              : strcmp(name, "right") == 0  ? BTN_RIGHT
                              : strcmp(name, "middle") == 0 ? BTN_MIDDLE
                                                            : 0;
            if (button == 0) return fail("buttons are left, right and middle");
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), button,
                                           WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), button,
                                           WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (strcmp(argv[i], "wait") == 0 && i + 1 < argc) {
            pause_ms(atol(argv[++i]));
            continue;
        } else {
            return fail("steps: motion DX DY | button left|right|middle | wait MS");
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) return fail("the compositor went away");
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
