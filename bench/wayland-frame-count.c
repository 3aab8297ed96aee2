/* Counts how often the picture on a Wayland output is updated: the updates
 * per second a program shows there, whatever shows them. Used by
 * steady-cpu-wayland.sh, as frame-count.c (XDamage) is on X11.
 *
 *   wayland-frame-count SECONDS     (first output of $WAYLAND_DISPLAY;
 *                                    prints "updates per second")
 *
 * Asks wlroots' screencopy for a 64 x 64 square from the middle of the output
 * each time it is damaged (copy_with_damage), one copy after the other, and
 * counts the copies. Damage is what a surface's commit declares, so an update
 * that repeats the picture (the black of a fade) counts as well. */
#define _GNU_SOURCE
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "wlr-screencopy-unstable-v1-client-protocol.h"

enum { kSide = 64 };

static struct wl_shm* shm;
static struct wl_output* output;
static struct zwlr_screencopy_manager_v1* manager;
static int32_t output_width, output_height;
static struct wl_buffer* buffer;
static int ready, failed;

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    (void)data;
    if (strcmp(interface, wl_shm_interface.name) == 0) {
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, wl_output_interface.name) == 0 && output == NULL) {
        output = wl_registry_bind(registry, name, &wl_output_interface, 1);
    } else if (strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 && version >= 2) {
        manager = wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 2);
    }
}
static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}
static const struct wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

static void OnGeometry(void* d, struct wl_output* o, int32_t x, int32_t y, int32_t pw, int32_t ph,
                       int32_t s, const char* make, const char* model, int32_t t) {
    (void)d, (void)o, (void)x, (void)y, (void)pw, (void)ph, (void)s, (void)make, (void)model,
        (void)t;
}
static void OnMode(void* d, struct wl_output* o, uint32_t flags, int32_t w, int32_t h, int32_t r) {
    (void)d, (void)o, (void)r;
    if (flags & WL_OUTPUT_MODE_CURRENT) output_width = w, output_height = h;
}
static const struct wl_output_listener kOutput = {OnGeometry, OnMode, NULL, NULL, NULL, NULL};

static void OnBuffer(void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t format,
                     uint32_t width, uint32_t height, uint32_t stride) {
    (void)data;
    if (buffer == NULL) {
        size_t size = (size_t)stride * height;
        int fd = memfd_create("frame-count", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, (off_t)size) != 0) exit(1);
        struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)size);
        buffer = wl_shm_pool_create_buffer(pool, 0, (int32_t)width, (int32_t)height,
                                           (int32_t)stride, format);
        wl_shm_pool_destroy(pool);
        close(fd);
    }
    zwlr_screencopy_frame_v1_copy_with_damage(frame, buffer);
}
static void OnFlags(void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t flags) {
    (void)data, (void)frame, (void)flags;
}
static void OnReady(void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t hi, uint32_t lo,
                    uint32_t ns) {
    (void)data, (void)frame, (void)hi, (void)lo, (void)ns;
    ready = 1;
}
static void OnFailed(void* data, struct zwlr_screencopy_frame_v1* frame) {
    (void)data, (void)frame;
    failed = 1;
}
static void OnDamage(void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t x, uint32_t y,
                     uint32_t w, uint32_t h) {
    (void)data, (void)frame, (void)x, (void)y, (void)w, (void)h;
}
static const struct zwlr_screencopy_frame_v1_listener kFrame = {OnBuffer, OnFlags, OnReady,
                                                                OnFailed, OnDamage};

// Waits for the next damaged frame; 1 when it came, 0 when time ran out.
static int NextUpdate(struct wl_display* display, double end) {
    ready = failed = 0;
    struct zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output_region(
        manager, 0, output, (output_width - kSide) / 2, (output_height - kSide) / 2, kSide, kSide);
    zwlr_screencopy_frame_v1_add_listener(frame, &kFrame, NULL);
    while (!ready && !failed && Now() < end) {
        // Waits for the compositor at most until the end of the count.
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        wl_display_flush(display);
        struct pollfd watch = {wl_display_get_fd(display), POLLIN, 0};
        int left = (int)((end - Now()) * 1000) + 1;
        if (poll(&watch, 1, left > 0 ? left : 0) > 0) {
            if (wl_display_read_events(display) < 0) exit(1);
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) exit(1);
    }
    zwlr_screencopy_frame_v1_destroy(frame);
    if (failed) exit(1);
    return ready;
}

int main(int argc, char** argv) {
    double seconds = argc > 1 ? atof(argv[1]) : 0;
    if (seconds <= 0) {
        fprintf(stderr, "usage: wayland-frame-count SECONDS\n");
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "wayland-frame-count: no Wayland compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, NULL);
    wl_display_roundtrip(display);
    if (shm == NULL || output == NULL || manager == NULL) {
        fprintf(stderr,
                "wayland-frame-count: the compositor offers no screencopy (2) or no output\n");
        return 1;
    }
    wl_output_add_listener(output, &kOutput, NULL);
    wl_display_roundtrip(display);
    if (output_width < kSide || output_height < kSide) return 1;

    // The first copy takes what is on the screen; the count starts after it.
    NextUpdate(display, Now() + 5);
    long updates = 0;
    double end = Now() + seconds;
    while (NextUpdate(display, end)) ++updates;
    printf("%.2f\n", updates / seconds);
    return 0;
}
