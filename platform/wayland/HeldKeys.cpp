/*
 * Separates keys held before the start from later presses: the first Enter may fill fromBefore_,
 * later ones are filtered through it, and Key removes entries.
 */
#include "platform/wayland/HeldKeys.h"

#include <algorithm>

namespace glimmora::wayland {

std::vector<std::uint32_t> HeldKeys::Enter(const std::uint32_t* keys, std::size_t count) {
    std::vector<std::uint32_t> pressed;
    if (firstEntryIsTheStart_) {
        firstEntryIsTheStart_ = false;
        fromBefore_.assign(keys, keys + count);
        return pressed;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // With 28 held from before, a later list of 28 and 30 returns only 30.
        if (!HeldFromBefore(keys[i])) pressed.push_back(keys[i]);
    }
    return pressed;
}

bool HeldKeys::Key(std::uint32_t key, bool down) {
    // Released once, a key held from before is like any other from then on.
    fromBefore_.erase(std::remove(fromBefore_.begin(), fromBefore_.end(), key), fromBefore_.end());
    return down;
}

bool HeldKeys::HeldFromBefore(std::uint32_t key) const {
    return std::find(fromBefore_.begin(), fromBefore_.end(), key) != fromBefore_.end();
}

}  // namespace glimmora::wayland
