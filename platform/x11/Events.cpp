#include "platform/x11/Events.h"

#include <poll.h>

#include "platform/linux_desktop/Clock.h"
#include "platform/linux_desktop/KeyMap.h"
#include "platform/x11/Connection.h"
#include "platform/x11/WindowManagerHints.h"

namespace glimmora::x11 {

using linux_desktop::IsSystemKey;
using linux_desktop::SleepMilliseconds;
using linux_desktop::VirtualKeyOf;

using platform::EventSink;
using platform::InputEvent;

void EventPump::Wait(DWORD timeout, EventSink& sink) {
    // The program is about to wait or look for input: what this tick drew
    // goes to the screen now, once.
    windows_.SendPictures();
    Display* display = Connected();
    if (display == nullptr) {
        if (timeout != 0 && timeout != platform::kWaitForever) SleepMilliseconds(timeout);
        return;
    }
    // A look without waiting takes what Xlib has read already and leaves
    // the socket alone: the program looks often, and what came meanwhile is
    // read at the latest when it waits, a few milliseconds later.
    bool delivered = TakeQueued(display, sink);
    if (!delivered && timeout != 0) {
        XFlush(display);
        pollfd watch{ConnectionNumber(display), POLLIN, 0};
        int limit = timeout == platform::kWaitForever ? -1 : static_cast<int>(timeout);
        if (poll(&watch, 1, limit) > 0) TakeArrived(display, sink);
    }
    if (screen_.Update()) windows_.FollowScreen();
}

bool EventPump::TakeQueued(Display* display, EventSink& sink) {
    bool delivered = false;
    while (XEventsQueued(display, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        delivered |= Translate(display, event, sink);
    }
    return delivered;
}

bool EventPump::TakeArrived(Display* display, EventSink& sink) {
    bool delivered = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        delivered |= Translate(display, event, sink);
    }
    return delivered;
}

bool EventPump::Translate(Display* display, XEvent& event, EventSink& sink) {
    windows_.Note(event);  // the windows above ours may have changed
    if (screen_.Take(event)) return false;
    platform::NativeId id =
        event.type == DestroyNotify ? event.xdestroywindow.window : event.xany.window;
    OwnWindow* own = windows_.Find(id);
    if (own == nullptr) return false;
    InputEvent input{};
    input.window = id;
    switch (event.type) {
        case KeyPress: {
            // Key symbols are below 2^29: a KeySymbol holds every one.
            const auto symbol =
                static_cast<linux_desktop::KeySymbol>(XLookupKeysym(&event.xkey, 0));
            input.kind = InputEvent::Kind::KeyDown;
            input.key = VirtualKeyOf(symbol);
            if (input.key == 0) input.key = 0xFF;  // a key without a code of its own
            input.alt = IsSystemKey(symbol, (event.xkey.state & Mod1Mask) != 0);
            break;
        }
        case ButtonPress: {
            // Buttons 1, 2, 3 are left, middle, right; 4 to 7 turn the wheel.
            static const int kButtons[] = {-1, 0, 2, 1};
            unsigned button = event.xbutton.button;
            if (button < 1 || button > 3) return false;
            input.kind = InputEvent::Kind::ButtonDown;
            input.button = kButtons[button];
            input.x = event.xbutton.x;
            input.y = event.xbutton.y;
            break;
        }
        case MotionNotify:
            // Only where the pointer is now matters.
            while (XCheckTypedWindowEvent(display, own->id, MotionNotify, &event)) {
            }
            input.kind = InputEvent::Kind::MouseMove;
            input.x = event.xmotion.x;
            input.y = event.xmotion.y;
            break;
        case EnterNotify:
            // Where the pointer is now, for the next move to be measured
            // from: moves over a window that covered ours, or under a
            // locker's grab, never reached us.
            input.kind = InputEvent::Kind::MouseMove;
            input.x = event.xcrossing.x;
            input.y = event.xcrossing.y;
            break;
        case FocusOut:
            if (!LostToAnotherProgram(display, event.xfocus)) return false;
            input.kind = InputEvent::Kind::FocusLost;
            break;
        case Expose:
            if (event.xexpose.count != 0) return false;  // the last of a series is enough
            input.kind = kExposeEvent;
            break;
        case ClientMessage:
            if (event.xclient.message_type != AtomsOf().wmProtocols ||
                static_cast<Atom>(event.xclient.data.l[0]) != AtomsOf().wmDeleteWindow) {
                return false;
            }
            input.kind = InputEvent::Kind::CloseRequest;
            break;
        case DestroyNotify:
            windows_.Destroyed(*own);
            input.kind = InputEvent::Kind::Destroyed;
            break;
        case ConfigureNotify:
            windows_.Resized(*own, event.xconfigure.width, event.xconfigure.height);
            return false;
        case MapNotify:
            windows_.Mapped(*own);
            return false;
        case VisibilityNotify:
            // Read by the back-end's AnythingSeen after this wait.
            own->obscured = event.xvisibility.state == VisibilityFullyObscured;
            return false;
        default:
            return false;
    }
    sink.Deliver(input);
    return true;
}

// The focus left for a window of another program (or for none at all), not
// for a window inside ours or another window of this program.
bool EventPump::LostToAnotherProgram(Display* display, const XFocusChangeEvent& focus) {
    if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab) return false;
    if (focus.detail == NotifyInferior || focus.detail == NotifyPointer) return false;
    Window now = 0;
    int revert = 0;
    XGetInputFocus(display, &now, &revert);
    if (now != None && now != PointerRoot) {
        if (windows_.Holds(now)) return false;
        if (CarriesOurProcessId(display, now)) return false;
    }
    return true;
}

}  // namespace glimmora::x11
