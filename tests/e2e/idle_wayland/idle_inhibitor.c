/* idle_inhibitor: a small window that asks the compositor to stay awake
 * while it is seen (an idle inhibitor on its surface), as a video player
 * does. Prints "inhibiting" once its first frame is on screen; runs until
 * SIGTERM. Exits 1, saying why, where the compositor lacks what it needs. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

/* Connects as a Wayland client, collects the compositor's interfaces through registry callbacks,
   then gives one surface a window role and an idle inhibitor. The drawing is driven by events:
   main commits the surface empty, the compositor replies with a configure, and that handler
   attaches the only picture. The file-level pointers carry what the registry callback binds over
   to main and the configure handler, so the interfaces must be bound before any surface is made. */
enum { width = 320, height = 240 };

static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct xdg_wm_base* wm_base;
static struct zwp_idle_inhibit_manager_v1* inhibit_manager;
static struct wl_surface* surface;
/* Set by the first surface configure; it ends main's wait and keeps later configures from making
   another buffer. */
static int configured;

static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
    (void)data;
    (void)version;
    /* Each interface is bound at version 1, whatever the compositor offers, so the listeners need
       no handlers for events added in later versions. */
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
        wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
    else if (strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        inhibit_manager = wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1);
}
static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}
static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static void on_ping(void* data, struct xdg_wm_base* base, uint32_t serial) {
    (void)data;
    /* The serial must be the ping's own; a client that does not answer may be treated as hung. */
    xdg_wm_base_pong(base, serial);
}
static const struct xdg_wm_base_listener wm_base_listener = {on_ping};

/* A grey picture: what it shows does not matter, only that it is seen. */
static struct wl_buffer* grey_buffer(void) {
    /* Four bytes a pixel: 320 * 4 = 1280 bytes a row, and 1280 * 240 = 307200 in all. */
    const int stride = width * 4, size = stride * height;
    int fd = memfd_create("idle-inhibitor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) < 0) return NULL;
    void* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return NULL;
    memset(pixels, 0x80, size);
    /* The bytes stay in the shared memory behind fd, which the compositor maps for itself. */
    munmap(pixels, size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    /* The buffer keeps the pool's memory alive, and the request holds its own duplicate of fd, so
       both can go here. */
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

static void on_surface_configure(void* data, struct xdg_surface* xdg_surface, uint32_t serial) {
    (void)data;
    /* The acknowledgement must come before the commit that answers this configure. */
    xdg_surface_ack_configure(xdg_surface, serial);
    if (!configured) {
        wl_surface_attach(surface, grey_buffer(), 0, 0);
        wl_surface_damage(surface, 0, 0, width, height);
    }
    /* A later configure commits with nothing attached, which leaves the first picture in place. */
    wl_surface_commit(surface);
    configured = 1;
}
static const struct xdg_surface_listener surface_listener = {on_surface_configure};

/* The suggested size is ignored: the picture stays 320 by 240. */
static void on_toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t w, int32_t h,
                                  struct wl_array* states) {
    (void)data;
    (void)toplevel;
    (void)w;
    (void)h;
    (void)states;
}
/* A request to close is ignored, so the window stays until the process ends. */
static void on_toplevel_close(void* data, struct xdg_toplevel* toplevel) {
    (void)data;
    (void)toplevel;
}
static const struct xdg_toplevel_listener toplevel_listener = {.configure = on_toplevel_configure,
                                                                .close = on_toplevel_close};

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "idle_inhibitor: no Wayland compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    /* Waits until the registry's first announcements have been handled; before that the four
       pointers are still null. */
    wl_display_roundtrip(display);
    if (!compositor || !shm || !wm_base || !inhibit_manager) {
        fprintf(stderr, "idle_inhibitor: the compositor lacks the compositor, shm, xdg-shell or idle-inhibit "
                        "interface\n");
        return 1;
    }
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    surface = wl_compositor_create_surface(compositor);
    struct xdg_surface* xdg_surface = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg_surface, &surface_listener, NULL);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg_surface);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
    xdg_toplevel_set_title(toplevel, "idle inhibitor");
    zwp_idle_inhibit_manager_v1_create_inhibitor(inhibit_manager, surface);
    /* This commit must carry no buffer: it asks for the first configure, and xdg-shell forbids
       attaching one earlier. */
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(display) >= 0) {
    }
    /* Sends the picture's commit and waits until the compositor has processed it, before the line
       is printed. */
    wl_display_roundtrip(display);
    printf("inhibiting\n");
    fflush(stdout);

    /* SIGTERM's default action ends it; the compositor then drops the
     * inhibitor with the client. */
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
