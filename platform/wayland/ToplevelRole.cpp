// The cover as a full-screen window, for a compositor without a layer shell
// (Weston, GNOME): an xdg_toplevel asked to be full screen on its output.
// It is a plain window: it covers one output only, other windows can be
// raised above it, and the compositor decides where the keyboard goes.
#include "platform/wayland/Cover.h"
#include "xdg-shell-client-protocol.h"

namespace glimmora::wayland {

namespace {

class ToplevelRole final : public CoverRole {
  public:
    ToplevelRole(Session& session, Cover& cover, wl_surface* surface, wl_output* output,
                 const char* title)
        : session_(session), cover_(cover) {
        xdgSurface_ = xdg_wm_base_get_xdg_surface(session.windowManager, surface);
        xdg_surface_add_listener(xdgSurface_, &kSurfaceListener, this);
        toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
        xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
        xdg_toplevel_set_title(toplevel_, title);
        xdg_toplevel_set_app_id(toplevel_, "glimmora");
        xdg_toplevel_set_fullscreen(toplevel_, output);
        wl_surface_commit(surface);
    }

    ~ToplevelRole() override {
        xdg_toplevel_destroy(toplevel_);
        xdg_surface_destroy(xdgSurface_);
    }

  private:
    // The size comes first, the serial that makes it count after it.
    static void OnToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width,
                                    std::int32_t height, wl_array*) {
        auto* role = static_cast<ToplevelRole*>(data);
        role->width_ = width;
        role->height_ = height;
    }

    // Asked to close, like a window's close button: the saver decides.
    static void OnClose(void* data, xdg_toplevel*) {
        auto* role = static_cast<ToplevelRole*>(data);
        if (role->session_.window == 0) return;
        platform::InputEvent event{};
        event.kind = platform::InputEvent::Kind::CloseRequest;
        event.window = role->session_.window;
        role->session_.events.push_back(event);
    }

    // Newer versions' hints; the version bound does not send them.
    static void OnBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
    static void OnCapabilities(void*, xdg_toplevel*, wl_array*) {}

    static void OnSurfaceConfigure(void* data, xdg_surface* xdgSurface, std::uint32_t serial) {
        auto* role = static_cast<ToplevelRole*>(data);
        xdg_surface_ack_configure(xdgSurface, serial);
        role->cover_.Configure(role->width_, role->height_);
    }

    static constexpr xdg_surface_listener kSurfaceListener = {OnSurfaceConfigure};
    static constexpr xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnClose,
                                                                OnBounds, OnCapabilities};

    Session& session_;
    Cover& cover_;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<CoverRole> MakeToplevelRole(Session& session, Cover& cover, wl_surface* surface,
                                            wl_output* output, const char* title) {
    return std::make_unique<ToplevelRole>(session, cover, surface, output, title);
}

}  // namespace glimmora::wayland
