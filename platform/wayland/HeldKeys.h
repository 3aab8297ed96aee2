// Which keys of one wl_keyboard are presses that end the saver. A keyboard
// that enters one of our surfaces lists the keys already down. Only those
// held when the saver started (the Enter that started it from a terminal,
// say) were pressed before it: they and their release end nothing. A key
// listed by any later entry was pressed while the saver ran: a keyboard
// plugged in or woken, an on-screen or remote one, focus moving to another
// of our covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glimmora::wayland {

class HeldKeys {
  public:
    // `fromTheStart`: the keyboard was there when the saver started, so its
    // first entry lists what was held before. A keyboard that comes later
    // has nothing held from before.
    explicit HeldKeys(bool fromTheStart) : firstEntryIsTheStart_(fromTheStart) {}

    // The keyboard entered one of our surfaces holding these keys: those
    // pressed while the saver ran, in the order listed.
    std::vector<std::uint32_t> Enter(const std::uint32_t* keys, std::size_t count);
    // A key went down (true: it is a press for the saver) or up (never one).
    bool Key(std::uint32_t key, bool down);
    // The keyboard left our surfaces. What was held from before stays so:
    // its release while away is not seen, and focus going from one cover to
    // another passes through here.
    void Leave() {}

  private:
    bool HeldFromBefore(std::uint32_t key) const;

    bool firstEntryIsTheStart_;
    std::vector<std::uint32_t> fromBefore_;
};

}  // namespace glimmora::wayland
