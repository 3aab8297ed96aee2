// The pointer and the touch screen: any button or touch, and any motion the
// core finds large enough, ends the saver. Positions are given in the
// layout's coordinates (the output's place plus the position on it), so a
// pointer going from one output to another is seen to move.
#include "platform/wayland/Seat.h"

#include <linux/input-event-codes.h>

#include <algorithm>

#include "platform/wayland/Cover.h"

namespace glimmora::wayland {

namespace {

using platform::InputEvent;

Seat& SeatFrom(void* data) {
    return *static_cast<Seat*>(data);
}

// A position on a surface of ours, in the layout's coordinates; false when
// the surface is none of ours.
bool LayoutPosition(Session& session, wl_surface* surface, wl_fixed_t x, wl_fixed_t y,
                    InputEvent* event) {
    Cover* cover = CoverOf(session, surface);
    if (cover == nullptr) return false;
    event->x = cover->Where().logical.x + wl_fixed_to_int(x);
    event->y = cover->Where().logical.y + wl_fixed_to_int(y);
    return true;
}

void HideCursor(Seat& seat) {
    if (seat.pointer == nullptr || !seat.session->cursorHidden) return;
    if (CoverOf(*seat.session, seat.pointerSurface) == nullptr) return;
    wl_pointer_set_cursor(seat.pointer, seat.pointerSerial, nullptr, 0, 0);
}

void OnEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
             wl_fixed_t y) {
    Seat& seat = SeatFrom(data);
    seat.pointerSurface = surface;
    seat.pointerSerial = serial;
    HideCursor(seat);
    // Where the pointer is now: the core compares the next position with it.
    InputEvent event{};
    event.kind = InputEvent::Kind::MouseMove;
    if (LayoutPosition(*seat.session, surface, x, y, &event)) DeliverInput(*seat.session, event);
}

void OnLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    SeatFrom(data).pointerSurface = nullptr;
}

void OnMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    Seat& seat = SeatFrom(data);
    InputEvent event{};
    event.kind = InputEvent::Kind::MouseMove;
    if (LayoutPosition(*seat.session, seat.pointerSurface, x, y, &event)) {
        DeliverInput(*seat.session, event);
    }
}

void OnButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
              std::uint32_t state) {
    Seat& seat = SeatFrom(data);
    if (state != WL_POINTER_BUTTON_STATE_PRESSED) return;
    if (CoverOf(*seat.session, seat.pointerSurface) == nullptr) return;
    InputEvent event{};
    event.kind = InputEvent::Kind::ButtonDown;
    // Left, right, middle as the core numbers them; other buttons end
    // nothing, as the wheel and the side buttons do not on X11.
    switch (button) {
        case BTN_LEFT:
            event.button = 0;
            break;
        case BTN_RIGHT:
            event.button = 1;
            break;
        case BTN_MIDDLE:
            event.button = 2;
            break;
        default:
            return;
    }
    DeliverInput(*seat.session, event);
}

void OnAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void OnFrame(void*, wl_pointer*) {}
void OnAxisSource(void*, wl_pointer*, std::uint32_t) {}
void OnAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void OnAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void OnAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

const wl_pointer_listener kPointerListener = {
    OnEnter, OnLeave,      OnMotion,   OnButton,       OnAxis,
    OnFrame, OnAxisSource, OnAxisStop, OnAxisDiscrete, OnAxisValue120};

// A finger put down is a click where it touches.
void OnTouchDown(void* data, wl_touch*, std::uint32_t, std::uint32_t, wl_surface* surface,
                 std::int32_t, wl_fixed_t x, wl_fixed_t y) {
    Seat& seat = SeatFrom(data);
    InputEvent event{};
    event.kind = InputEvent::Kind::ButtonDown;
    event.button = 0;
    if (LayoutPosition(*seat.session, surface, x, y, &event)) DeliverInput(*seat.session, event);
}

void OnTouchUp(void*, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t) {}
void OnTouchMotion(void*, wl_touch*, std::uint32_t, std::int32_t, wl_fixed_t, wl_fixed_t) {}
void OnTouchFrame(void*, wl_touch*) {}
void OnTouchCancel(void*, wl_touch*) {}
void OnTouchShape(void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {}
void OnTouchOrientation(void*, wl_touch*, std::int32_t, wl_fixed_t) {}

const wl_touch_listener kTouchListener = {OnTouchDown,       OnTouchUp,     OnTouchMotion,
                                          OnTouchFrame,      OnTouchCancel, OnTouchShape,
                                          OnTouchOrientation};

// Devices released the way the seat's version allows.
void ReleasePointer(Seat& seat) {
    if (seat.pointer == nullptr) return;
    if (wl_pointer_get_version(seat.pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
        wl_pointer_release(seat.pointer);
    } else {
        wl_pointer_destroy(seat.pointer);
    }
    seat.pointer = nullptr;
    seat.pointerSurface = nullptr;
}

void ReleaseKeyboard(Seat& seat) {
    if (seat.keyboard == nullptr) return;
    if (wl_keyboard_get_version(seat.keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        wl_keyboard_release(seat.keyboard);
    } else {
        wl_keyboard_destroy(seat.keyboard);
    }
    seat.keyboard = nullptr;
    ForgetKeyboard(seat);
}

void ReleaseTouch(Seat& seat) {
    if (seat.touch == nullptr) return;
    if (wl_touch_get_version(seat.touch) >= WL_TOUCH_RELEASE_SINCE_VERSION) {
        wl_touch_release(seat.touch);
    } else {
        wl_touch_destroy(seat.touch);
    }
    seat.touch = nullptr;
}

// The devices the seat has now: new ones are listened to, gone ones released.
void OnCapabilities(void* data, wl_seat* handle, std::uint32_t capabilities) {
    Seat& seat = SeatFrom(data);
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    const bool touch = capabilities & WL_SEAT_CAPABILITY_TOUCH;
    if (pointer && seat.pointer == nullptr) {
        seat.pointer = wl_seat_get_pointer(handle);
        wl_pointer_add_listener(seat.pointer, &kPointerListener, &seat);
    } else if (!pointer) {
        ReleasePointer(seat);
    }
    if (keyboard && seat.keyboard == nullptr) {
        seat.keyboard = wl_seat_get_keyboard(handle);
        // One that comes while the saver runs has nothing held from before.
        seat.held = HeldKeys(seat.session->window == 0);
        ListenToKeyboard(seat);
    } else if (!keyboard) {
        ReleaseKeyboard(seat);
    }
    if (touch && seat.touch == nullptr) {
        seat.touch = wl_seat_get_touch(handle);
        wl_touch_add_listener(seat.touch, &kTouchListener, &seat);
    } else if (!touch) {
        ReleaseTouch(seat);
    }
}

void OnSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

}  // namespace

void AddSeat(Session& session, std::uint32_t name, wl_seat* handle) {
    auto seat = std::make_unique<Seat>();
    seat->session = &session;
    seat->name = name;
    seat->seat = handle;
    wl_seat_add_listener(handle, &kSeatListener, seat.get());
    session.seats.push_back(std::move(seat));
}

void RemoveSeat(Session& session, std::uint32_t name) {
    auto& seats = session.seats;
    auto gone = std::find_if(seats.begin(), seats.end(),
                             [name](const std::unique_ptr<Seat>& s) { return s->name == name; });
    if (gone == seats.end()) return;
    Seat& seat = **gone;
    ReleasePointer(seat);
    ReleaseKeyboard(seat);
    ReleaseTouch(seat);
    if (wl_seat_get_version(seat.seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
        wl_seat_release(seat.seat);
    } else {
        wl_seat_destroy(seat.seat);
    }
    seats.erase(gone);
}

std::uint32_t SeatName(const Seat& seat) {
    return seat.name;
}

void ApplyCursor(Session& session) {
    for (auto& seat : session.seats) HideCursor(*seat);
}

void DeliverInput(Session& session, InputEvent event) {
    if (session.window == 0) return;
    event.window = session.window;
    session.events.push_back(event);
}

}  // namespace glimmora::wayland
