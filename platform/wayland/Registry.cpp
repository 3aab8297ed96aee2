// The compositor's globals: bound as they are announced, forgotten as they
// go. Outputs and seats may come and go at any time (hot-plug, input
// devices); the others are bound once.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/linux_desktop/StartAnswer.h"
#include "platform/wayland/Cover.h"
#include "platform/wayland/RoundTrip.h"
#include "platform/wayland/Session.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace glimmora::wayland {

namespace {

// The versions the back-end is written for; a compositor offering less is
// taken at its own.
constexpr std::uint32_t kCompositorVersion = 4;  // damage in buffer coordinates
constexpr std::uint32_t kOutputVersion = 3;      // done, scale, release
constexpr std::uint32_t kSeatVersion = 5;        // release; pointer frames
constexpr std::uint32_t kLayerShellVersion = 4;
constexpr std::uint32_t kWindowManagerVersion = 2;
constexpr std::uint32_t kOutputLayoutVersion = 3;
using linux_desktop::kStartAnswerMilliseconds;

// GLIMMORA_NO_VIEWPORTER=1 leaves wp_viewporter unused, so the program scales
// the picture itself, as it must where the compositor cannot (tests compare
// the two on one compositor).
bool ViewporterRefused() {
    const char* refused = std::getenv("GLIMMORA_NO_VIEWPORTER");
    return refused != nullptr && *refused != '\0' && std::strcmp(refused, "0") != 0;
}

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// The window manager asks now and then whether we still answer.
void OnPing(void*, xdg_wm_base* windowManager, std::uint32_t serial) {
    xdg_wm_base_pong(windowManager, serial);
}
const xdg_wm_base_listener kWindowManagerListener = {OnPing};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    Session& session = *static_cast<Session*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        session.compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version,
                                                 kCompositorVersion);
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0) {
        session.subcompositor =
            Bind<wl_subcompositor>(registry, name, &wl_subcompositor_interface, version, 1);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        session.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && !ViewporterRefused()) {
        session.viewporter =
            Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        session.layerShell = Bind<zwlr_layer_shell_v1>(
            registry, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        session.windowManager = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version,
                                                  kWindowManagerVersion);
        xdg_wm_base_add_listener(session.windowManager, &kWindowManagerListener, nullptr);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        session.outputLayout = Bind<zxdg_output_manager_v1>(
            registry, name, &zxdg_output_manager_v1_interface, version, kOutputLayoutVersion);
        // Outputs announced before it learn their place now.
        for (auto& output : session.outputs) ListenToOutput(session, *output);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<Output>();
        output->name = name;
        output->output =
            Bind<wl_output>(registry, name, &wl_output_interface, version, kOutputVersion);
        session.outputs.push_back(std::move(output));
        ListenToOutput(session, *session.outputs.back());
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        AddSeat(session, name,
                Bind<wl_seat>(registry, name, &wl_seat_interface, version, kSeatVersion));
    }
}

void OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    Session& session = *static_cast<Session*>(data);
    auto& outputs = session.outputs;
    auto gone = std::find_if(outputs.begin(), outputs.end(),
                             [name](const std::unique_ptr<Output>& o) { return o->name == name; });
    if (gone != outputs.end()) {
        // Unplugged or switched off: its cover goes with it; the saver goes on.
        (*gone)->cover.reset();
        ForgetOutput(**gone);
        outputs.erase(gone);
        return;
    }
    RemoveSeat(session, name);
}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

bool Connect(Session& session) {
    // A socket named relative to a runtime folder that is not set cannot be
    // found; libwayland would say so on a line of its own.
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool absolute = socket != nullptr && socket[0] == '/';
    if (!absolute && (runtime == nullptr || *runtime == '\0') && !std::getenv("WAYLAND_SOCKET")) {
        return false;
    }
    session.display = wl_display_connect(nullptr);
    if (session.display == nullptr) return false;
    session.registry = wl_display_get_registry(session.display);
    wl_registry_add_listener(session.registry, &kRegistryListener, &session);
    // The globals, then what the outputs and seats say about themselves.
    RoundTripResult result = RoundTripWithin(session.display, kStartAnswerMilliseconds);
    if (result == RoundTripResult::Answered) {
        result = RoundTripWithin(session.display, kStartAnswerMilliseconds);
    }
    if (result != RoundTripResult::Answered) {
        session.unanswered = result == RoundTripResult::TimedOut;
        Disconnect(session);
        return false;
    }
    return true;
}

void Disconnect(Session& session) {
    if (session.display == nullptr) return;
    for (auto& output : session.outputs) {
        output->cover.reset();
        ForgetOutput(*output);
    }
    session.outputs.clear();
    while (!session.seats.empty()) RemoveSeat(session, SeatName(*session.seats.back()));
    session.pages.Clear();
    session.black.Clear();
    // Freed here only: the connection ends, so nothing needs to be said.
    for (void* proxy :
         {static_cast<void*>(session.compositor), static_cast<void*>(session.subcompositor),
          static_cast<void*>(session.shm), static_cast<void*>(session.viewporter),
          static_cast<void*>(session.layerShell), static_cast<void*>(session.windowManager),
          static_cast<void*>(session.outputLayout), static_cast<void*>(session.registry)}) {
        if (proxy != nullptr) wl_proxy_destroy(static_cast<wl_proxy*>(proxy));
    }
    wl_display_disconnect(session.display);
    session.display = nullptr;
    session.registry = nullptr;
    session.compositor = nullptr;
    session.subcompositor = nullptr;
    session.shm = nullptr;
    session.viewporter = nullptr;
    session.layerShell = nullptr;
    session.windowManager = nullptr;
    session.outputLayout = nullptr;
}

Output* OutputOf(Session& session, wl_output* output) {
    for (auto& known : session.outputs) {
        if (known->output == output) return known.get();
    }
    return nullptr;
}

}  // namespace glimmora::wayland
