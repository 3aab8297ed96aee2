// Pixel buffers in memory shared with the compositor: a few of one size,
// XRGB8888, in one memory file. A buffer the compositor still holds (shown,
// not yet given back with wl_buffer.release) is never written: Free() only
// hands out the others.
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace glimmora::wayland {

class ShmBuffers {
  public:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        std::uint8_t* pixels = nullptr;
        bool held = false;  // attached to a surface and not given back yet
    };

    ShmBuffers() = default;
    ~ShmBuffers() { Clear(); }
    ShmBuffers(const ShmBuffers&) = delete;
    ShmBuffers& operator=(const ShmBuffers&) = delete;

    // `count` buffers of width x height, replacing any there were; false
    // (and none) when the memory cannot be had.
    bool Make(wl_shm* shm, int width, int height, int count);
    void Clear();
    bool Made() const { return !buffers_.empty(); }
    int Count() const { return static_cast<int>(buffers_.size()); }
    bool Fits(int width, int height) const {
        return Made() && width == width_ && height == height_;
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return width_ * 4; }

    // A buffer the compositor does not hold, or null when it holds them all.
    Buffer* Free();
    Buffer* First() { return buffers_.empty() ? nullptr : buffers_.front().get(); }

  private:
    std::vector<std::unique_ptr<Buffer>> buffers_;
    void* memory_ = nullptr;
    std::size_t size_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace glimmora::wayland
