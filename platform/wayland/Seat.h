// A seat: the keyboard, pointer and touch screen of one user. Each device
// comes and goes with the seat's capabilities (a mouse plugged in, a virtual
// keyboard made by a tool), and its events become the core's input events.
#pragma once

#include <wayland-client.h>

#include <cstdint>

#include "platform/wayland/HeldKeys.h"
#include "platform/wayland/Session.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace glimmora::wayland {

struct Seat {
    Session* session = nullptr;
    std::uint32_t name = 0;  // the registry's name of the global
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_touch* touch = nullptr;
    // The surface the pointer is over, and the serial of its arrival there
    // (hiding the cursor needs it).
    wl_surface* pointerSurface = nullptr;
    std::uint32_t pointerSerial = 0;
    // The keyboard's keymap and the state of its modifiers (Keyboard.cpp).
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keys = nullptr;
    // Which keys it lists on entering are presses (made with the keyboard).
    HeldKeys held{true};
};

// Keyboard.cpp
void ListenToKeyboard(Seat& seat);
// Frees the keymap (a new one replaces it), or everything the keyboard had.
void ForgetKeymap(Seat& seat);
void ForgetKeyboard(Seat& seat);

// Hands an event about the saver's window to the core (none when no window is open).
void DeliverInput(Session& session, platform::InputEvent event);

}  // namespace glimmora::wayland
