/* user_activity: tells the compositor that the user was active, through KDE
 * idle protocol's simulated activity, "just like real user activity on the
 * seat". For compositors where no test client can make real input (KWin
 * offers no virtual keyboard or pointer to ordinary clients). Exits 1,
 * saying why, where the compositor lacks the protocol. */
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "kde-idle-client-protocol.h"

static struct wl_seat* seat;
static struct org_kde_kwin_idle* idle;

static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
        idle = wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1);
}
static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}
static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "user_activity: no Wayland compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!seat || !idle) {
        fprintf(stderr, "user_activity: the compositor offers no seat or no org_kde_kwin_idle\n");
        return 1;
    }
    struct org_kde_kwin_idle_timeout* timeout = org_kde_kwin_idle_get_idle_timeout(idle, seat, 60000);
    org_kde_kwin_idle_timeout_simulate_user_activity(timeout);
    org_kde_kwin_idle_timeout_release(timeout);
    const int status = wl_display_roundtrip(display) < 0 ? 1 : 0;
    wl_display_disconnect(display);
    return status;
}
