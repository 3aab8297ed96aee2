// Placeholder: GNOME's idle monitor and session inhibit guard are not built yet.
#include "desktop/idle/IdleSource.h"

namespace glimmora::idle {

std::unique_ptr<IdleSource> OpenMutterIdleMonitor(const IdleSourceContext&, std::string& whyNot) {
    whyNot = "not built";
    return nullptr;
}

std::unique_ptr<StartGuard> OpenGnomeSessionInhibit(sd_bus*, std::string& whyNot) {
    whyNot = "not built";
    return nullptr;
}

}  // namespace glimmora::idle
