#include "desktop/idle/IdleWatch.h"

namespace glimmora::idle {

void IdleWatch::OnIdle() {
    Note("idle");
    idle_ = true;
    Ask();
}

void IdleWatch::OnActive() {
    Note("active");
    idle_ = false;
}

void IdleWatch::OnGuardChanged() {
    // Only a session still idle is looked at again; an active one waits for
    // its next idle stretch anyway.
    Ask();
}

void IdleWatch::Ask() {
    if (hooks_.schedule) {
        hooks_.schedule();
    } else {
        Consider();
    }
}

void IdleWatch::OnSaverEnded() {
    saverRunning_ = false;
    idle_ = false;
    Note("saver ended; waiting for the next idle stretch");
}

void IdleWatch::Consider() {
    if (!idle_ || saverRunning_) return;
    std::string why;
    if (hooks_.holdsBack && hooks_.holdsBack(why)) {
        Note("held back: " + why);
        return;
    }
    if (hooks_.startSaver()) {
        saverRunning_ = true;
    } else {
        // Not tried again until the next idle stretch: a saver that cannot
        // start would otherwise be retried on every guard change.
        idle_ = false;
    }
}

}  // namespace glimmora::idle
