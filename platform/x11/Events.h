// The event pump: what the X server sends, turned into the core's input and
// window events, and handed on to the parts of the back-end it concerns
// (monitor changes and the host window to the Screen, sizes and mapping to
// our windows).
#pragma once

#include "platform/x11/XHeaders.h"

#include "platform/x11/OwnWindows.h"
#include "platform/x11/Screen.h"

namespace glimmora::x11 {

class EventPump {
  public:
    EventPump(Screen& screen, OwnWindows& windows) : screen_(screen), windows_(windows) {}

    // Backend::WaitEvents: sends this tick's pictures, then waits up to
    // `timeout` milliseconds for events and delivers them to `sink`; at the
    // end the windows follow the monitors if they changed meanwhile.
    void Wait(DWORD timeout, platform::EventSink& sink);

  private:
    // Hands the events Xlib holds to the core; true when one was for it.
    bool TakeQueued(Display* display, platform::EventSink& sink);
    // The same after reading what the server has sent.
    bool TakeArrived(Display* display, platform::EventSink& sink);
    // Delivers one event; true when it was one for the core.
    bool Translate(Display* display, XEvent& event, platform::EventSink& sink);
    bool LostToAnotherProgram(Display* display, const XFocusChangeEvent& focus);

    Screen& screen_;
    OwnWindows& windows_;
};

}  // namespace glimmora::x11
