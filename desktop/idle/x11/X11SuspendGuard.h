// The X server's own screen saver switched off by a program, as a start
// guard on the X11 source's connection (the rule: X11SaverRule.h).
#pragma once

#include <memory>

#include "desktop/idle/IdleSource.h"
#include "desktop/idle/x11/X11SaverRule.h"

typedef struct _XDisplay Display;

namespace glimmora::idle {

class X11SuspendGuard final : public StartGuard {
  public:
    explicit X11SuspendGuard(Display* display);
    const char* Name() const override { return "the X server's screen saver"; }
    bool HoldsBack(std::string& why) override;
    // The server sends no word when a program lets its saver be again: the
    // source calls this on each of its looks while the session is idle, and
    // a change of the answer is announced.
    void Look();

  private:
    X11SaverState Now();

    Display* display_;
    int timeoutAtStart_;
    bool heldBack_ = false;
};

// The guard, on the X11 source's own connection; null where it cannot be.
std::unique_ptr<X11SuspendGuard> MakeX11SuspendGuard(Display* display);

}  // namespace glimmora::idle
