#include "platform/core/Backend.h"

namespace glimmora::platform {

Backend& ActiveBackend() {
    // Chosen once; every later call goes to the same back-end.
    static Backend& chosen = ChooseBackend();
    return chosen;
}

}  // namespace glimmora::platform
