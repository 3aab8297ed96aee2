// The idle and active watches glimmora-idle keeps with GNOME's idle monitor,
// and what each firing means for the daemon.
//
// The idle watch stays for good and fires every time the session has been
// idle for the watched time. A user-active watch fires once, at the next
// input, and is gone; it is added each time the session goes idle. It can
// miss input that came between the idle firing and its own addition: then
// the idle watch fires again while we still think the session idle, and the
// input in between is reported before the new idle stretch.
#pragma once

#include <cstdint>

namespace glimmora::idle {

class MutterWatches {
  public:
    enum class Step {
        None,            // not one of ours, or nothing changes
        Idle,            // OnIdle; add a user-active watch
        Active,          // OnActive
        ActiveThenIdle,  // OnActive, OnIdle; the user-active watch still waits
    };

    void SetIdleWatch(uint32_t id) { idleWatch_ = id; }
    void SetActiveWatch(uint32_t id) { activeWatch_ = id; }
    uint32_t ActiveWatch() const { return activeWatch_; }
    bool Idle() const { return idle_; }

    Step Fired(uint32_t id);

  private:
    uint32_t idleWatch_ = 0;
    uint32_t activeWatch_ = 0;
    bool idle_ = false;
};

}  // namespace glimmora::idle
