/* Counts how often the picture on a Wayland output changes: the updates per
 * second a program shows there, whatever shows them. Used by
 * steady-cpu-wayland.sh, as frame-count.c is on X11.
 *
 *   wayland-frame-count SECONDS     (first output of $WAYLAND_DISPLAY;
 *                                    prints "updates per second")
 *
 * Copies a 64 x 64 square from the middle of the output at every frame the
 * compositor makes (wlroots' screencopy; at 60 frames a second, faster than
 * any update to be counted) and counts the copies that differ from the one
 * before. The palette moves every pixel's colour on each tick, so each update
 * changes the square. */
#define _GNU_SOURCE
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

// Copies in flight: a new one is asked for before the last one is read, so
// every frame the compositor makes is sampled.
enum { kInFlight = 3 };
struct Copy {
    struct zwlr_screencopy_frame_v1* frame;
    struct wl_buffer* buffer;
    uint8_t* pixels;
    uint32_t stride, height;
    int ready, failed;
};
static struct Copy copies[kInFlight];

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_shm_interface.name) == 0) {
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, wl_output_interface.name) == 0 && output == NULL) {
        output = wl_registry_bind(registry, name, &wl_output_interface, 1);
    } else if (strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        manager = wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1);
    }
}
static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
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
    struct Copy* copy = data;
    if (copy->buffer == NULL) {
        size_t size = (size_t)stride * height;
        int fd = memfd_create("frame-count", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, (off_t)size) != 0) exit(1);
        copy->pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)size);
        copy->buffer = wl_shm_pool_create_buffer(pool, 0, (int32_t)width, (int32_t)height,
                                                 (int32_t)stride, format);
        wl_shm_pool_destroy(pool);
        close(fd);
        copy->stride = stride;
        copy->height = height;
    }
    zwlr_screencopy_frame_v1_copy(frame, copy->buffer);
}
static void OnFlags(void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t flags) {
    (void)data, (void)frame, (void)flags;
}
static void OnReady(void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t hi, uint32_t lo,
                    uint32_t ns) {
    (void)frame, (void)hi, (void)lo, (void)ns;
    ((struct Copy*)data)->ready = 1;
}
static void OnFailed(void* data, struct zwlr_screencopy_frame_v1* frame) {
    (void)frame;
    ((struct Copy*)data)->failed = 1;
}
static const struct zwlr_screencopy_frame_v1_listener kFrame = {OnBuffer, OnFlags, OnReady,
                                                                OnFailed};

// Asks for the middle square of the next frame into this copy's buffer.
static void Capture(struct Copy* copy) {
    if (copy->frame != NULL) zwlr_screencopy_frame_v1_destroy(copy->frame);
    copy->ready = copy->failed = 0;
    copy->frame = zwlr_screencopy_manager_v1_capture_output_region(
        manager, 0, output, (output_width - kSide) / 2, (output_height - kSide) / 2, kSide, kSide);
    zwlr_screencopy_frame_v1_add_listener(copy->frame, &kFrame, copy);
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
        fprintf(stderr, "wayland-frame-count: the compositor offers no screencopy or no output\n");
        return 1;
    }
    wl_output_add_listener(output, &kOutput, NULL);
    wl_display_roundtrip(display);
    if (output_width < kSide || output_height < kSide) return 1;

    uint8_t* last = calloc(kSide * 4, kSide);
    long changes = 0;
    int first = 1;
    for (int i = 0; i < kInFlight; ++i) Capture(&copies[i]);
    double end = Now() + seconds;
    for (int next = 0; Now() < end; next = (next + 1) % kInFlight) {
        struct Copy* copy = &copies[next];
        while (!copy->ready && !copy->failed) {
            if (wl_display_dispatch(display) < 0) return 1;
        }
        if (copy->failed) return 1;
        int differs = 0;
        for (uint32_t y = 0; y < kSide && y < copy->height; ++y) {
            if (memcmp(last + y * kSide * 4, copy->pixels + y * copy->stride, kSide * 4) != 0) {
                memcpy(last + y * kSide * 4, copy->pixels + y * copy->stride, kSide * 4);
                differs = 1;
            }
        }
        if (differs && !first) ++changes;
        first = 0;
        Capture(copy);
    }
    printf("%.2f\n", changes / seconds);
    return 0;
}
