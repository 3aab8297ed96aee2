#include "platform/x11/Presenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

#include "platform/x11/Connection.h"

namespace glimmora::x11 {

Presenter::Presenter(Display* display, Window window, Visual* visual, int depth,
                     const PixelFormat& format)
    : display_(display),
      window_(window),
      visual_(visual),
      depth_(depth),
      format_(format),
      gc_(XCreateGC(display, window, 0, nullptr)),
      sharedMemory_(XShmQueryExtension(display) == True) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes)) {
        windowWidth_ = attributes.width;
        windowHeight_ = attributes.height;
    }
}

Presenter::~Presenter() {
    FreeImages();
    XFreeGC(display_, gc_);
}

void Presenter::Resize(int width, int height) {
    if (width == windowWidth_ && height == windowHeight_) return;
    windowWidth_ = width;
    windowHeight_ = height;
    FreeImages();
    placement_ = Placement{0, 0, 0, 0};
    pending_ = false;
    XClearWindow(display_, window_);  // the bars around the new place
}

bool Presenter::MakeImages(int width, int height) {
    for (Image& slot : images_) {
        if (sharedMemory_) {
            slot.image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap,
                                         nullptr, &slot.shm, static_cast<unsigned>(width),
                                         static_cast<unsigned>(height));
            if (slot.image) {
                size_t bytes = static_cast<size_t>(slot.image->bytes_per_line) * height;
                slot.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
                void* memory = slot.shm.shmid >= 0 ? shmat(slot.shm.shmid, nullptr, 0) : nullptr;
                if (memory != nullptr && memory != reinterpret_cast<void*>(-1)) {
                    slot.shm.shmaddr = slot.image->data = static_cast<char*>(memory);
                    slot.shm.readOnly = True;
                    ErrorTrap trap(display_);
                    XShmAttach(display_, &slot.shm);
                    slot.shared = !trap.Failed();
                }
                // Marked for removal now: it goes away with the last detach,
                // even if the process dies.
                if (slot.shm.shmid >= 0) shmctl(slot.shm.shmid, IPC_RMID, nullptr);
                if (slot.shared) continue;
                if (slot.shm.shmaddr) shmdt(slot.shm.shmaddr);
                slot.image->data = nullptr;
                XDestroyImage(slot.image);
                slot.image = nullptr;
                slot.shm = XShmSegmentInfo{};
            }
            sharedMemory_ = false;  // a server far away: plain images from now on
        }
        int pad = format_.bitsPerPixel;
        slot.image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                  nullptr, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), pad, 0);
        if (slot.image == nullptr) return false;
        slot.image->data =
            static_cast<char*>(std::calloc(static_cast<size_t>(slot.image->bytes_per_line), height));
        if (slot.image->data == nullptr) return false;
    }
    return true;
}

void Presenter::FreeImages() {
    for (Image& slot : images_) {
        if (slot.image == nullptr) continue;
        if (slot.shared) {
            XShmDetach(display_, &slot.shm);
            XSync(display_, False);
            shmdt(slot.shm.shmaddr);
            slot.image->data = nullptr;
        }
        XDestroyImage(slot.image);  // frees a plain image's pixels too
        slot = Image{};
    }
}

void Presenter::Show(const platform::PageView& page, const PALETTEENTRY* palette) {
    if (page.pixels == nullptr || !Supported(format_)) return;
    Placement placement = Letterbox(page.width, page.height, windowWidth_, windowHeight_);
    if (placement.width <= 0) return;
    if (placement.width != placement_.width || placement.height != placement_.height) {
        FreeImages();
        if (!MakeImages(placement.width, placement.height)) {
            FreeImages();
            return;
        }
    }
    placement_ = placement;
    BuildLookup(format_, palette, lookup_);
    XImage* image = images_[next_].image;
    ConvertPage(page, lookup_, format_, placement_, reinterpret_cast<std::uint8_t*>(image->data),
                image->bytes_per_line);
    pending_ = true;
}

void Presenter::Flush() {
    if (!pending_) return;
    pending_ = false;
    Image& slot = images_[next_];
    if (slot.image == nullptr) return;
    const unsigned width = static_cast<unsigned>(placement_.width);
    const unsigned height = static_cast<unsigned>(placement_.height);
    if (slot.shared) {
        // No completion event: the image is written again only after the
        // other one has been sent, a whole tick later.
        XShmPutImage(display_, window_, gc_, slot.image, 0, 0, placement_.x, placement_.y, width,
                     height, False);
    } else {
        XPutImage(display_, window_, gc_, slot.image, 0, 0, placement_.x, placement_.y, width,
                  height);
    }
    XFlush(display_);
    next_ ^= 1;
}

}  // namespace glimmora::x11
