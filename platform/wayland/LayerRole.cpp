// The cover as a layer surface: on the overlay layer, above every window and
// panel, anchored to all four edges with exclusive zone -1 (the whole output,
// whatever panels reserve), taking the keyboard exclusively.
#include "platform/wayland/Cover.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace glimmora::wayland {

namespace {

class LayerRole final : public CoverRole {
  public:
    LayerRole(Session& session, Cover& cover, wl_surface* surface, wl_output* output)
        : cover_(cover), surface_(surface) {
        layer_ = zwlr_layer_shell_v1_get_layer_surface(
            session.layerShell, surface, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "screensaver");
        zwlr_layer_surface_v1_add_listener(layer_, &kListener, this);
        zwlr_layer_surface_v1_set_size(layer_, 0, 0);
        zwlr_layer_surface_v1_set_anchor(
            layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                        ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        // The first commit carries no buffer; the compositor answers with the size.
        wl_surface_commit(surface);
    }

    ~LayerRole() override { zwlr_layer_surface_v1_destroy(layer_); }

  private:
    static void OnConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                            std::uint32_t width, std::uint32_t height) {
        auto* role = static_cast<LayerRole*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        role->cover_.Configure(static_cast<int>(width), static_cast<int>(height));
    }

    // The compositor will not show it any more (its output went, say).
    static void OnClosed(void* data, zwlr_layer_surface_v1*) {
        static_cast<LayerRole*>(data)->cover_.Close();
    }

    static constexpr zwlr_layer_surface_v1_listener kListener = {OnConfigure, OnClosed};

    Cover& cover_;
    wl_surface* surface_;
    zwlr_layer_surface_v1* layer_ = nullptr;
};

}  // namespace

std::unique_ptr<CoverRole> MakeLayerRole(Session& session, Cover& cover, wl_surface* surface,
                                         wl_output* output) {
    return std::make_unique<LayerRole>(session, cover, surface, output);
}

}  // namespace glimmora::wayland
