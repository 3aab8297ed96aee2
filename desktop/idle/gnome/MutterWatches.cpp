#include "desktop/idle/gnome/MutterWatches.h"

namespace glimmora::idle {

MutterWatches::Step MutterWatches::Fired(uint32_t id) {
    // Watch ids start at 1: 0 is "none" and never matches.
    if (id == 0) return Step::None;
    if (id == idleWatch_) {
        if (idle_) return Step::ActiveThenIdle;
        idle_ = true;
        return Step::Idle;
    }
    if (id == activeWatch_) {
        activeWatch_ = 0;
        if (!idle_) return Step::None;
        idle_ = false;
        return Step::Active;
    }
    return Step::None;
}

}  // namespace glimmora::idle
