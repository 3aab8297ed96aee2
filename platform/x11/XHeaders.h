// The X headers, in the one order that compiles: every file of the X11
// back-end includes this instead of any <X11/...> header of its own.
//
// X names its event types with macros (Expose, KeyPress, FocusOut...), and
// `Expose` is also the name of an event kind of ours
// (platform::InputEvent::Kind::Expose). So the back-end's interface is read
// first, while the name is still free, and the event kind gets a second name
// (kExposeEvent) that the macro cannot touch; only then come the X headers.
#pragma once

// An X header read earlier would have spoiled the name already.
#ifdef Expose
#error "An X header came before platform/x11/XHeaders.h: include this one first"
#endif

#include "platform/core/Backend.h"

namespace glimmora::x11 {
constexpr auto kExposeEvent = platform::InputEvent::Kind::Expose;
}  // namespace glimmora::x11

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>
