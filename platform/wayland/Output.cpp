// What an output says about itself: its current mode (size and refresh), its
// scale, and, through xdg-output, its place and size in the layout. The
// first `done` makes it described: a saver window that is open covers it then.
#include "platform/wayland/Cover.h"
#include "platform/wayland/Session.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace glimmora::wayland {

namespace {

Output& OutputFrom(void* data) {
    return *static_cast<Output*>(data);
}

// Geometry is unused, but the listener still needs a function for it: libwayland aborts on an
// event whose entry is null.
void OnGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t, const char*, const char*, std::int32_t) {}

void OnMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
            std::int32_t refresh) {
    // An output may list other modes it supports; taking one of those would give a wrong size and
    // refresh.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    Output& output = OutputFrom(data);
    output.refreshMilliHertz = refresh;
    // Without xdg-output the mode and the scale give the size in the layout.
    if (output.layout == nullptr) {
        output.logical.width = width;
        output.logical.height = height;
    }
}

void OnScale(void* data, wl_output*, std::int32_t factor) {
    // OnDone divides by the scale, so a factor of zero or less becomes 1.
    OutputFrom(data).scale = factor > 0 ? factor : 1;
}

void OnName(void*, wl_output*, const char*) {}
void OnDescription(void*, wl_output*, const char*) {}

void OnDone(void* data, wl_output*) {
    Output& output = OutputFrom(data);
    // The division waits for done because the scale may arrive after the mode: 3840x2160 at scale
    // 2 becomes 1920x1080. Without the described test, a second done with no new mode would halve
    // it again, to 960x540.
    if (output.layout == nullptr && output.scale > 1 && !output.described) {
        output.logical.width /= output.scale;
        output.logical.height /= output.scale;
    }
    output.described = true;
    CoverEveryOutput(*output.session);
}

// Entries follow the protocol's event order. Name and description exist from version 4, while the
// registry binds at most version 3.
const wl_output_listener kOutputListener = {OnGeometry, OnMode, OnDone,
                                            OnScale,    OnName, OnDescription};

void OnLogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    OutputFrom(data).logical.x = x;
    OutputFrom(data).logical.y = y;
}

void OnLogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    OutputFrom(data).logical.width = width;
    OutputFrom(data).logical.height = height;
}

void OnLayoutDone(void*, zxdg_output_v1*) {}
void OnLayoutName(void*, zxdg_output_v1*, const char*) {}
void OnLayoutDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kLayoutListener = {OnLogicalPosition, OnLogicalSize, OnLayoutDone,
                                                 OnLayoutName, OnLayoutDescription};

}  // namespace

void ListenToOutput(Session& session, Output& output) {
    output.session = &session;
    // Runs a second time for outputs announced before the xdg-output manager. A proxy accepts one
    // listener only, hence the test; the second call then just adds the layout. The Output's
    // address is the callback data, so it must not move while the proxies live.
    if (wl_proxy_get_listener(reinterpret_cast<wl_proxy*>(output.output)) == nullptr) {
        wl_output_add_listener(output.output, &kOutputListener, &output);
    }
    if (session.outputLayout != nullptr && output.layout == nullptr) {
        output.layout = zxdg_output_manager_v1_get_xdg_output(session.outputLayout, output.output);
        zxdg_output_v1_add_listener(output.layout, &kLayoutListener, &output);
    }
}

void ForgetOutput(Output& output) {
    if (output.layout != nullptr) zxdg_output_v1_destroy(output.layout);
    output.layout = nullptr;
    if (output.output != nullptr) {
        // Release tells the compositor that the output is no longer used; below version 3 that
        // request does not exist, and destroy frees the client's side alone.
        if (wl_output_get_version(output.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(output.output);
        } else {
            wl_output_destroy(output.output);
        }
    }
    output.output = nullptr;
}

}  // namespace glimmora::wayland
