/*
 * Cuts one anonymous memory file into equal slices and wraps each as a wl_buffer. Make() builds
 * the set, Free() picks a slice to draw in, and OnRelease() clears the flag set by whoever showed
 * it. Buffer pointers last until the next Make() or Clear().
 */
#include "platform/wayland/ShmBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

namespace glimmora::wayland {

namespace {

void OnRelease(void* data, wl_buffer*) {
    static_cast<ShmBuffers::Buffer*>(data)->held = false;
}

const wl_buffer_listener kBufferListener = {OnRelease};

}  // namespace

bool ShmBuffers::Make(wl_shm* shm, int width, int height, int count) {
    // Runs before the checks, so a failed call also leaves no buffers.
    Clear();
    if (shm == nullptr || width <= 0 || height <= 0 || count <= 0) return false;
    // Four bytes a pixel: 640 x 480 gives a stride of 2560 and slices of 1228800 bytes, the third
    // starting at 2457600.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t one = stride * static_cast<std::size_t>(height);
    const std::size_t size = one * static_cast<std::size_t>(count);
    int fd = memfd_create("glimmora-pixels", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return false;
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    for (int i = 0; i < count; ++i) {
        auto buffer = std::make_unique<Buffer>();
        buffer->buffer =
            wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(one * i), width, height,
                                      static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
        buffer->pixels = static_cast<std::uint8_t*>(memory) + one * static_cast<std::size_t>(i);
        // The listener keeps this address; the unique_ptr holds it steady while the vector grows.
        wl_buffer_add_listener(buffer->buffer, &kBufferListener, buffer.get());
        buffers_.push_back(std::move(buffer));
    }
    // The buffers keep what they need of the pool; the compositor maps the file itself.
    wl_shm_pool_destroy(pool);
    close(fd);
    memory_ = memory;
    size_ = size;
    width_ = width;
    height_ = height;
    return true;
}

void ShmBuffers::Clear() {
    // Destroyed before their Buffers are freed, so no release event reaches a dead one.
    for (auto& buffer : buffers_) wl_buffer_destroy(buffer->buffer);
    buffers_.clear();
    if (memory_ != nullptr) munmap(memory_, size_);
    memory_ = nullptr;
    size_ = 0;
    width_ = height_ = 0;
}

ShmBuffers::Buffer* ShmBuffers::Free() {
    for (auto& buffer : buffers_) {
        // Does not mark the buffer: until the caller sets held, the same one comes back.
        if (!buffer->held) return buffer.get();
    }
    return nullptr;
}

}  // namespace glimmora::wayland
