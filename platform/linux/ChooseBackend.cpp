// The Linux program's back-end, chosen once at start. Today the X11 one;
// GLIMMORA_BACKEND names one to force.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/Backend.h"
#include "platform/x11/X11Backend.h"

namespace glimmora::platform {

Backend& ChooseBackend() {
    const char* forced = std::getenv("GLIMMORA_BACKEND");
    if (forced != nullptr && *forced != '\0' && std::strcmp(forced, "x11") != 0) {
        std::fprintf(stderr, "glimmora: unknown GLIMMORA_BACKEND \"%s\"; using x11\n", forced);
    }
    return x11::TheX11Backend();
}

}  // namespace glimmora::platform
