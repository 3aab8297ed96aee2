// The keyboard: a key pressed while the saver runs ends it. Keys already held
// when the saver started (the Enter that started it from a terminal, say)
// are ignored, and so is their release; which those are is HeldKeys' rule.
// Key codes become key symbols through the keymap the compositor sends, and
// symbols the virtual-key codes of the window messages, as on X11.
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/linux_desktop/KeyMap.h"
#include "platform/wayland/Seat.h"

namespace glimmora::wayland {

namespace {

using platform::InputEvent;

Seat& SeatFrom(void* data) {
    return *static_cast<Seat*>(data);
}

void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
    Seat& seat = SeatFrom(data);
    ForgetKeymap(seat);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        close(fd);
        return;  // keys still end the saver, without their names
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    if (seat.xkb == nullptr) seat.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (seat.xkb != nullptr) {
        seat.keymap =
            xkb_keymap_new_from_buffer(seat.xkb, static_cast<const char*>(text), size - 1,
                                       XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    munmap(text, size);
    if (seat.keymap != nullptr) seat.keys = xkb_state_new(seat.keymap);
}

// A key (evdev code) pressed while the saver runs, as the core takes it.
void DeliverKeyPress(Seat& seat, std::uint32_t key) {
    InputEvent event{};
    event.kind = InputEvent::Kind::KeyDown;
    xkb_keysym_t symbol = XKB_KEY_NoSymbol;
    bool altHeld = false;
    if (seat.keys != nullptr) {
        // Evdev codes are 8 below the keymap's.
        symbol = xkb_state_key_get_one_sym(seat.keys, key + 8);
        altHeld =
            xkb_state_mod_name_is_active(seat.keys, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    }
    event.key = linux_desktop::VirtualKeyOf(symbol);
    if (event.key == 0) event.key = 0xFF;  // a key without a code of its own
    event.alt = linux_desktop::IsSystemKey(symbol, altHeld);
    DeliverInput(*seat.session, event);
}

void OnEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array* keys) {
    Seat& seat = SeatFrom(data);
    const auto* held = static_cast<const std::uint32_t*>(keys->data);
    const std::size_t count = keys->data ? keys->size / sizeof(std::uint32_t) : 0;
    for (std::uint32_t key : seat.held.Enter(held, count)) DeliverKeyPress(seat, key);
}

void OnLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    SeatFrom(data).held.Leave();
}

void OnKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
           std::uint32_t state) {
    Seat& seat = SeatFrom(data);
    if (seat.held.Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED)) DeliverKeyPress(seat, key);
}

void OnModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                 std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    Seat& seat = SeatFrom(data);
    if (seat.keys != nullptr)
        xkb_state_update_mask(seat.keys, depressed, latched, locked, 0, 0, group);
}

// The saver repeats nothing.
void OnRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnEnter,     OnLeave,
                                                OnKey,    OnModifiers, OnRepeatInfo};

}  // namespace

void ListenToKeyboard(Seat& seat) {
    wl_keyboard_add_listener(seat.keyboard, &kKeyboardListener, &seat);
}

void ForgetKeymap(Seat& seat) {
    if (seat.keys != nullptr) xkb_state_unref(seat.keys);
    if (seat.keymap != nullptr) xkb_keymap_unref(seat.keymap);
    seat.keys = nullptr;
    seat.keymap = nullptr;
}

void ForgetKeyboard(Seat& seat) {
    ForgetKeymap(seat);
    if (seat.xkb != nullptr) xkb_context_unref(seat.xkb);
    seat.xkb = nullptr;
}

}  // namespace glimmora::wayland
