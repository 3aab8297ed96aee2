#include "platform/x11/PageImage.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

#include "platform/x11/Connection.h"

namespace glimmora::x11 {

PageImage::Kind BestImageKind(Display* display) {
    // Asked plainly first: Xlib's own question prints a warning where the
    // extension is missing (a server far away).
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "MIT-SHM", &opcode, &event, &error))
        return PageImage::Kind::Plain;
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(display, &major, &minor, &pixmaps)) return PageImage::Kind::Plain;
    if (pixmaps && XShmPixmapFormat(display) == ZPixmap) return PageImage::Kind::SharedPixmap;
    return PageImage::Kind::SharedImage;
}

bool PageImage::Make(Display* display, Drawable where, Visual* visual, int depth, int bitsPerPixel,
                     int width, int height, Kind kind) {
    Free();
    display_ = display;
    width_ = width;
    height_ = height;
    if (kind == Kind::SharedPixmap && MakeShared(where, visual, depth, true)) return true;
    // A server that shares memory but not pixmaps of it still takes shared images.
    if (kind != Kind::Plain && MakeShared(where, visual, depth, false)) return true;
    image_ =
        XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(width), static_cast<unsigned>(height), bitsPerPixel, 0);
    if (image_ == nullptr) return false;
    image_->data = static_cast<char*>(
        std::calloc(static_cast<size_t>(image_->bytes_per_line), static_cast<size_t>(height)));
    return image_->data != nullptr;
}

bool PageImage::MakeShared(Drawable where, Visual* visual, int depth, bool asPixmap) {
    image_ = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                             &shm_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    if (image_ == nullptr) return false;
    size_t bytes = static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(height_);
    shm_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* memory = shm_.shmid >= 0 ? shmat(shm_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    // Marked for removal now: it goes away with the last detach, even if the
    // process dies.
    if (shm_.shmid >= 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (memory != reinterpret_cast<void*>(-1)) {
        shm_.shmaddr = image_->data = static_cast<char*>(memory);
        // A pixmap is drawable, so the server shares its memory only for
        // writing; an image is only ever read.
        shm_.readOnly = asPixmap ? False : True;
        ErrorTrap trap(display_);
        XShmAttach(display_, &shm_);
        attached_ = !trap.Failed();
    }
    if (attached_ && asPixmap) {
        ErrorTrap trap(display_);
        pixmap_ =
            XShmCreatePixmap(display_, where, shm_.shmaddr, &shm_, static_cast<unsigned>(width_),
                             static_cast<unsigned>(height_), static_cast<unsigned>(depth));
        if (trap.Failed()) pixmap_ = 0;
    }
    if (attached_ && (pixmap_ != 0 || !asPixmap)) {
        kind_ = asPixmap ? Kind::SharedPixmap : Kind::SharedImage;
        return true;
    }
    Release();
    return false;
}

void PageImage::Free() {
    Release();
    display_ = nullptr;
    width_ = height_ = 0;
}

void PageImage::Release() {
    if (pixmap_ != 0) XFreePixmap(display_, pixmap_);
    pixmap_ = 0;
    if (attached_) {
        XShmDetach(display_, &shm_);
        XSync(display_, False);  // the server lets go before the memory goes
    }
    attached_ = false;
    if (shm_.shmaddr != nullptr) {
        shmdt(shm_.shmaddr);
        image_->data = nullptr;
    }
    if (image_ != nullptr) XDestroyImage(image_);  // frees a plain image's pixels too
    image_ = nullptr;
    shm_ = XShmSegmentInfo{};
    kind_ = Kind::Plain;
}

std::uint8_t* PageImage::Pixels() const {
    return image_ ? reinterpret_cast<std::uint8_t*>(image_->data) : nullptr;
}

long PageImage::Pitch() const {
    return image_ ? image_->bytes_per_line : 0;
}

void PageImage::PutTo(Drawable target, GC gc, int x, int y) const {
    if (image_ == nullptr) return;
    const unsigned width = static_cast<unsigned>(width_);
    const unsigned height = static_cast<unsigned>(height_);
    if (kind_ == Kind::Plain) {
        XPutImage(display_, target, gc, image_, 0, 0, x, y, width, height);
    } else {
        // No completion event: an image is written again only after the
        // other one has been sent, a whole tick later.
        XShmPutImage(display_, target, gc, image_, 0, 0, x, y, width, height, False);
    }
}

}  // namespace glimmora::x11
