/* fake_compositor SOCKET GLOBALS: a Wayland server on SOCKET (in
 * XDG_RUNTIME_DIR) offering the globals named in GLOBALS, a comma list of
 * seat, ext (ext_idle_notifier_v1) and kde (org_kde_kwin_idle). To each idle
 * watch asked for it prints "timeout MS" and then plays one script: idle
 * after 50 ms, resumed after 100 ms, idle again after 150 ms; 150 ms later it
 * goes away, as a compositor that ends. */
#include <stdio.h>
#include <string.h>
#include <wayland-server.h>

#include "ext-idle-notify-v1-server-protocol.h"
#include "kde-idle-server-protocol.h"

static struct wl_display* display;
/* The watch the script plays to, or NULL before the first request and once its resource is gone. */
static struct wl_resource* watch;
static int watch_is_kde;
/* Counts timer firings: 1 idle, 2 resumed, 3 idle, 4 the end. */
static int step;

/* Shared by every request that ends an object. Destroying the resource also runs its destroy
   handler, which for a watch is forget_watch. */
static void destroy_request(struct wl_client* client, struct wl_resource* resource) {
    (void)client;
    wl_resource_destroy(resource);
}

/* Runs on the client's request and also when the client disconnects, as libwayland then destroys
   its resources. The comparison keeps an older watch's end from clearing a newer one. */
static void forget_watch(struct wl_resource* resource) {
    if (resource == watch) watch = NULL;
}

static struct wl_event_source* script_timer;

/* One step per firing. With begin() at 0 ms the firings come at 50 (idle), 100 (resumed), 150
   (idle) and 300 ms (the end). */
static int play(void* data) {
    (void)data;
    ++step;
    /* A watch that is gone ends the server early instead of sending an event to a freed resource. */
    if (step == 4 || !watch) {
        wl_display_terminate(display);
        return 0;
    }
    const int idle = step != 2;
    if (watch_is_kde)
        idle ? org_kde_kwin_idle_timeout_send_idle(watch)
             : org_kde_kwin_idle_timeout_send_resumed(watch);
    else
        idle ? ext_idle_notification_v1_send_idled(watch)
             : ext_idle_notification_v1_send_resumed(watch);
    /* Wayland timers fire once, so each step sets the next: 50 ms after steps 1 and 2, 150 ms
       after step 3. */
    wl_event_source_timer_update(script_timer, step == 3 ? 150 : 50);
    return 0;
}

/* The two protocols name the request differently, destroy here and release below, but both end the
   watch in the same way. */
static const struct ext_idle_notification_v1_interface notification_impl = {.destroy =
                                                                                destroy_request};
static const struct org_kde_kwin_idle_timeout_interface kde_timeout_impl = {.release =
                                                                                destroy_request};

/* Common to both protocols; kde tells play() which protocol's events to send. */
static void begin(struct wl_resource* resource, int kde, uint32_t timeout) {
    printf("timeout %u\n", timeout);
    /* Output to a file is held in a buffer, so without the flush a reader would not see the line
       while the server runs. */
    fflush(stdout);
    watch = resource;
    watch_is_kde = kde;
    wl_event_source_timer_update(script_timer, 50);
}

/* Here the timeout comes before the seat; in the KDE request it comes after. Both are uint32_t and
   pointer slots set by the protocol, so the order cannot be shared. */
static void get_idle_notification(struct wl_client* client, struct wl_resource* resource,
                                  uint32_t id, uint32_t timeout, struct wl_resource* seat) {
    (void)seat;
    /* The client chose the id for the new object, which takes the version of the object it was
       asked from. */
    struct wl_resource* notification = wl_resource_create(
        client, &ext_idle_notification_v1_interface, wl_resource_get_version(resource), id);
    /* forget_watch is registered before begin() stores the pointer, so watch cannot outlive the
       resource. */
    wl_resource_set_implementation(notification, &notification_impl, NULL, forget_watch);
    begin(notification, 0, timeout);
}
static const struct ext_idle_notifier_v1_interface notifier_impl = {
    .destroy = destroy_request, .get_idle_notification = get_idle_notification};

static void get_idle_timeout(struct wl_client* client, struct wl_resource* resource, uint32_t id,
                             struct wl_resource* seat, uint32_t timeout) {
    (void)seat;
    struct wl_resource* timeout_resource = wl_resource_create(
        client, &org_kde_kwin_idle_timeout_interface, wl_resource_get_version(resource), id);
    /* The implementation table differs from the ext one, but the destroy handler is the same, so
       play() needs one check for both. */
    wl_resource_set_implementation(timeout_resource, &kde_timeout_impl, NULL, forget_watch);
    begin(timeout_resource, 1, timeout);
}
static const struct org_kde_kwin_idle_interface kde_idle_impl = {.get_idle_timeout =
                                                                     get_idle_timeout};

/* A protocol error is fatal to a Wayland client: one that asks this seat for a device is
   disconnected. */
static void seat_get(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
    (void)client;
    (void)id;
    wl_resource_post_error(resource, 0, "this seat has no devices");
}
static const struct wl_seat_interface seat_impl = {.get_pointer = seat_get,
                                                   .get_keyboard = seat_get,
                                                   .get_touch = seat_get,
                                                   .release = destroy_request};

/* Sends no capabilities, so a client learns of no devices. The seat is there to be named in a
   watch request. */
static void bind_seat(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* resource = wl_resource_create(client, &wl_seat_interface, version, id);
    wl_resource_set_implementation(resource, &seat_impl, NULL, NULL);
}
static void bind_ext(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* resource =
        wl_resource_create(client, &ext_idle_notifier_v1_interface, version, id);
    wl_resource_set_implementation(resource, &notifier_impl, NULL, NULL);
}
static void bind_kde(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* resource =
        wl_resource_create(client, &org_kde_kwin_idle_interface, version, id);
    wl_resource_set_implementation(resource, &kde_idle_impl, NULL, NULL);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: fake_compositor SOCKET GLOBALS\n");
        return 2;
    }
    display = wl_display_create();
    /* The name is looked up in XDG_RUNTIME_DIR, which must be set. This fails if another server
       holds the name's lock. */
    if (!display || wl_display_add_socket(display, argv[1]) != 0) {
        fprintf(stderr, "fake_compositor: cannot listen on %s\n", argv[1]);
        return 1;
    }
    char globals[256];
    /* The commas at both ends let each name match as a whole entry: "seat,ext" becomes
       ",seat,ext,", which contains ",ext,". */
    snprintf(globals, sizeof globals, ",%s,", argv[2]);
    if (strstr(globals, ",seat,"))
        wl_global_create(display, &wl_seat_interface, 1, NULL, bind_seat);
    if (strstr(globals, ",ext,"))
        wl_global_create(display, &ext_idle_notifier_v1_interface, 1, NULL, bind_ext);
    if (strstr(globals, ",kde,"))
        wl_global_create(display, &org_kde_kwin_idle_interface, 1, NULL, bind_kde);
    /* Not running until begin() sets it, so the server waits for a first watch without a time
       limit. */
    script_timer = wl_event_loop_add_timer(wl_display_get_event_loop(display), play, NULL);
    /* Printed once the socket, the globals and the timer exist, so whoever waits for this line can
       connect at once. */
    printf("ready\n");
    fflush(stdout);
    /* Returns when play() ends the display. A SIGTERM kills the process here instead, and the
       cleanup below does not run. */
    wl_display_run(display);
    /* Clients go before the display; closing their connections is what they see as the compositor
       going away. */
    wl_display_destroy_clients(display);
    wl_display_destroy(display);
    return 0;
}
