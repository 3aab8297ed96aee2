// Placeholder: the Wayland idle sources are not built yet.
#include "desktop/idle/IdleSource.h"

namespace glimmora::idle {

std::unique_ptr<IdleSource> OpenExtIdleNotifier(const IdleSourceContext&, std::string& whyNot) {
    whyNot = "not built";
    return nullptr;
}

std::unique_ptr<IdleSource> OpenKdeIdle(const IdleSourceContext&, std::string& whyNot) {
    whyNot = "not built";
    return nullptr;
}

}  // namespace glimmora::idle
