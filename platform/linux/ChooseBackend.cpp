// The Linux program's back-end, chosen once at start (BackendChoice.h has
// the rules): the probes it may need, and what follows from the decision.
#include <cstdio>
#include <cstdlib>

#include "platform/api/WinKernel.h"
#include "platform/core/Backend.h"
#include "platform/linux/BackendChoice.h"
#include "platform/wayland/WaylandBackend.h"
#include "platform/x11/X11Backend.h"

namespace glimmora::platform {

namespace {

class RealProbes final : public BackendProbes {
  public:
    WaylandOffer Wayland() override {
        switch (wayland::ProbeCompositor()) {
            case wayland::Offer::LayerShell:
                return WaylandOffer::LayerShell;
            case wayland::Offer::WindowOnly:
                return WaylandOffer::WindowOnly;
            case wayland::Offer::NoAnswer:
                return WaylandOffer::NoAnswer;
            case wayland::Offer::None:
                break;
        }
        return WaylandOffer::None;
    }
    bool X11() override {
        // Opening the display is what the X11 back-end does first anyway.
        return x11::TheX11Backend().ScreenSize(0).width > 0;
    }
};

}  // namespace

Backend& ChooseBackend() {
    RealProbes probes;
    BackendDecision decision =
        DecideBackend(std::getenv("GLIMMORA_BACKEND"), std::getenv("WAYLAND_DISPLAY"),
                      std::getenv("DISPLAY"), CommandOf(GetCommandLineA()), probes);
    if (!decision.message.empty()) std::fprintf(stderr, "%s\n", decision.message.c_str());
    switch (decision.kind) {
        case BackendKind::Wayland:
            return wayland::TheWaylandBackend();
        case BackendKind::X11:
            wayland::ReleaseCompositor();  // probed, not needed
            return x11::TheX11Backend();
        case BackendKind::None:
            break;
    }
    std::fflush(stderr);
    std::_Exit(255);
}

}  // namespace glimmora::platform
