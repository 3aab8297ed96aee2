// How many buffers the page needs so that the next picture always has one to
// be converted into.
//
// An output keeps the last buffer it was given until it takes the next one,
// and each output takes pictures when its own frame callback comes: outputs
// of other refresh rates, or one switched off or hidden (it keeps its last
// buffer for as long as it stays so), drift apart until each holds a
// different buffer. With no more buffers than covers every buffer can end up
// held while no cover takes a new picture, and then none is ever given back:
// the picture stops on every output. One buffer per cover and one to write
// into cannot run out; three at least for the usual one or two outputs (one
// shown, one waiting, one being written).
#pragma once

#include <algorithm>
#include <cstddef>

namespace glimmora::wayland {

constexpr int kFewestPageBuffers = 3;

constexpr int PageBufferCount(std::size_t covers) {
    return static_cast<int>(std::max<std::size_t>(kFewestPageBuffers, covers + 1));
}

}  // namespace glimmora::wayland
