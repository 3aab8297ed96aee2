#include "platform/wayland/Cover.h"

#include <algorithm>
#include <cstdint>

#include "geometry/Letterbox.h"
#include "platform/linux_desktop/Clock.h"
#include "viewporter-client-protocol.h"

namespace glimmora::wayland {

namespace {

void OnFrameDone(void* data, wl_callback*, std::uint32_t) {
    static_cast<Cover*>(data)->FrameShown();
}

const wl_callback_listener kFrameListener = {OnFrameDone};

// Milliseconds on the clock the back-end reads `now` from when it asks
// whether an output still shows pictures.
std::uint32_t NowMilliseconds() {
    return static_cast<std::uint32_t>(linux_desktop::MonotonicMicroseconds() / 1000u);
}

// Whole buffers are replaced each time: the damage is all of it, given
// exactly (a compositor scales buffer damage to the surface, and a huge
// rectangle scaled up by a viewport overflows: sway 1.7 then leaves parts of
// the output unpainted).
void DamageAll(wl_surface* surface, int bufferWidth, int bufferHeight, int surfaceWidth,
               int surfaceHeight) {
    if (wl_surface_get_version(surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage_buffer(surface, 0, 0, bufferWidth, bufferHeight);
    } else {
        wl_surface_damage(surface, 0, 0, surfaceWidth, surfaceHeight);
    }
}

}  // namespace

Cover::Cover(Session& session, Output& output, const char* title)
    : session_(session), output_(output) {
    surface_ = wl_compositor_create_surface(session.compositor);
    // The role first: a compositor follows the subsurfaces of a surface it
    // knows as a layer surface or window, not those made before (sway 1.7
    // draws those only when something else on the output changes).
    if (session.layerShell != nullptr) {
        role_ = MakeLayerRole(session, *this, surface_, output.output);
    } else {
        role_ = MakeToplevelRole(session, *this, surface_, output.output, title);
    }
    if (session.viewporter != nullptr && session.subcompositor != nullptr) {
        picture_ = wl_compositor_create_surface(session.compositor);
        subsurface_ = wl_subcompositor_get_subsurface(session.subcompositor, picture_, surface_);
        // The picture shows itself as soon as it is committed, at the rhythm of
        // its own frame callbacks; the cover only changes when it is resized.
        wl_subsurface_set_desync(subsurface_);
        // Input goes to the cover itself, in its coordinates.
        wl_region* none = wl_compositor_create_region(session.compositor);
        wl_surface_set_input_region(picture_, none);
        wl_region_destroy(none);
        backgroundViewport_ = wp_viewporter_get_viewport(session.viewporter, surface_);
        pictureViewport_ = wp_viewporter_get_viewport(session.viewporter, picture_);
    }
}

Cover::~Cover() {
    if (frame_ != nullptr) wl_callback_destroy(frame_);
    role_.reset();
    if (pictureViewport_ != nullptr) wp_viewport_destroy(pictureViewport_);
    if (backgroundViewport_ != nullptr) wp_viewport_destroy(backgroundViewport_);
    if (subsurface_ != nullptr) wl_subsurface_destroy(subsurface_);
    if (picture_ != nullptr) wl_surface_destroy(picture_);
    wl_surface_destroy(surface_);
}

void Cover::Configure(int width, int height) {
    // A size left to us: the output's, else the page's.
    if (width <= 0) width = output_.logical.width > 0 ? output_.logical.width : session_.pageWidth;
    if (height <= 0) {
        height = output_.logical.height > 0 ? output_.logical.height : session_.pageHeight;
    }
    const bool changed = !configured_ || width != width_ || height != height_ ||
                         (picture_ == nullptr && output_.scale != scale_);
    width_ = width;
    height_ = height;
    configured_ = true;
    if (changed) {
        Layout();
    } else {
        // The acknowledgement takes effect with a commit.
        wl_surface_commit(surface_);
    }
}

void Cover::Layout() {
    if (!configured_ || closed_) return;
    if (picture_ != nullptr) {
        if (!session_.black.Made() && session_.black.Make(session_.shm, 1, 1, 1)) {
            *reinterpret_cast<std::uint32_t*>(session_.black.First()->pixels) = kOpaque;
        }
        if (ShmBuffers::Buffer* black = session_.black.First()) {
            wl_surface_attach(surface_, black->buffer, 0, 0);
            DamageAll(surface_, 1, 1, width_, height_);
        }
        wp_viewport_set_destination(backgroundViewport_, width_, height_);
        place_ = Letterbox(session_.pageWidth, session_.pageHeight, width_, height_);
        wl_subsurface_set_position(subsurface_, place_.x, place_.y);
        wp_viewport_set_destination(pictureViewport_, place_.width, place_.height);
        wl_surface_commit(picture_);
        wl_surface_commit(surface_);  // the subsurface's place with it
        return;
    }
    // The program scales: a black buffer of the cover's size until the first
    // picture, drawn at the output's scale so nothing is scaled again.
    scale_ = output_.scale;
    if (!scaled_.Fits(width_ * scale_, height_ * scale_) &&
        !scaled_.Make(session_.shm, width_ * scale_, height_ * scale_, 2)) {
        return;
    }
    ShmBuffers::Buffer* buffer = scaled_.Free();
    if (buffer == nullptr) return;
    auto* pixels = reinterpret_cast<std::uint32_t*>(buffer->pixels);
    std::fill(pixels, pixels + static_cast<size_t>(scaled_.Width()) * scaled_.Height(), kOpaque);
    wl_surface_set_buffer_scale(surface_, scale_);
    wl_surface_attach(surface_, buffer->buffer, 0, 0);
    buffer->held = true;
    DamageAll(surface_, scaled_.Width(), scaled_.Height(), width_, height_);
    wl_surface_commit(surface_);
}

void Cover::RequestFrame(wl_surface* surface) {
    frame_ = wl_surface_frame(surface);
    wl_callback_add_listener(frame_, &kFrameListener, this);
    frameSent_ = NowMilliseconds();
}

void Cover::FrameShown() {
    if (frame_ != nullptr) wl_callback_destroy(frame_);
    frame_ = nullptr;
}

void Cover::Show(ShmBuffers::Buffer& page) {
    if (!Ready() || picture_ == nullptr) return;
    wl_surface_attach(picture_, page.buffer, 0, 0);
    DamageAll(picture_, session_.pageWidth, session_.pageHeight, place_.width, place_.height);
    RequestFrame(picture_);
    wl_surface_commit(picture_);
}

void Cover::ShowScaled(const platform::PageView& page, const PixelLookup& lookup) {
    if (!Ready() || picture_ != nullptr) return;
    ShmBuffers::Buffer* buffer = scaled_.Free();
    if (buffer == nullptr) return;
    DrawLetterboxed(page, lookup, buffer->pixels, scaled_.Width(), scaled_.Height(),
                    scaled_.Stride());
    wl_surface_attach(surface_, buffer->buffer, 0, 0);
    buffer->held = true;
    DamageAll(surface_, scaled_.Width(), scaled_.Height(), width_, height_);
    RequestFrame(surface_);
    wl_surface_commit(surface_);
}

void CoverEveryOutput(Session& session) {
    if (session.window == 0) return;
    // Without a layer shell the saver is one full-screen window, on the first output.
    const bool one = session.layerShell == nullptr;
    for (auto& output : session.outputs) {
        if (output->cover) {
            if (one) return;
            continue;
        }
        if (!output->described || output->refused) continue;
        output->cover = std::make_unique<Cover>(session, *output, session.title.c_str());
        if (one) return;
    }
}

Cover* CoverOf(Session& session, wl_surface* surface) {
    if (surface == nullptr) return nullptr;
    for (auto& output : session.outputs) {
        if (output->cover && output->cover->Owns(surface)) return output->cover.get();
    }
    return nullptr;
}

}  // namespace glimmora::wayland
