/*
 * Keeps two page-sized buffers and lets XRender stretch them onto the window. Draw fills the
 * buffer at next_, Send shows it and then moves next_ to the other, so the two calls must
 * alternate for each new picture to appear. Both buffers are made and freed together, and they are
 * rebuilt when the page size changes.
 */
#include "platform/x11/ServerScaler.h"

#include "platform/x11/Connection.h"

namespace glimmora::x11 {

using linux_desktop::ConvertPage;
using linux_desktop::ScaleStep;

std::unique_ptr<Scaler> ServerScaler::Make(const ScalerTarget& target) {
    int events = 0, errors = 0;
    if (!XRenderQueryExtension(target.display, &events, &errors)) return nullptr;
    XRenderPictFormat* format = XRenderFindVisualFormat(target.display, target.visual);
    if (format == nullptr) return nullptr;
    // Xlib hands back a picture id even when the server rejects the request, so the trap, not the
    // id, tells whether it worked.
    ErrorTrap trap(target.display);
    Picture window = XRenderCreatePicture(target.display, target.window, format, 0, nullptr);
    if (trap.Failed()) return nullptr;
    return std::unique_ptr<Scaler>(new ServerScaler(target, format, window));
}

ServerScaler::ServerScaler(const ScalerTarget& target, XRenderPictFormat* format, Picture window)
    : target_(target), format_(format), window_(window) {}

ServerScaler::~ServerScaler() {
    FreeBuffers();
    XRenderFreePicture(target_.display, window_);
}

// On failure this returns with the buffers half made; Draw then calls FreeBuffers to clear up.
bool ServerScaler::MakeBuffers(int width, int height) {
    PageImage::Kind kind = BestImageKind(target_.display);
    for (Buffer& buffer : buffers_) {
        if (!buffer.image.Make(target_.display, target_.window, target_.visual, target_.depth,
                               target_.format.bitsPerPixel, width, height, kind)) {
            return false;
        }
        // The second buffer starts from the kind the first one ended up with.
        kind = buffer.image.kind();
        buffer.pixmap = buffer.image.SharedPixmapId();
        // Without a shared pixmap the server needs one of its own, which Send fills from the
        // image.
        if (buffer.pixmap == 0) {
            buffer.pixmap =
                XCreatePixmap(target_.display, target_.window, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), static_cast<unsigned>(target_.depth));
        }
        buffer.picture = XRenderCreatePicture(target_.display, buffer.pixmap, format_, 0, nullptr);
        // Each shown pixel takes the page pixel holding its centre: sharp
        // pixels, as the program's own scaling gives them.
        XRenderSetPictureFilter(target_.display, buffer.picture, FilterNearest, nullptr, 0);
    }
    return true;
}

void ServerScaler::FreeBuffers() {
    for (Buffer& buffer : buffers_) {
        if (buffer.picture != 0) XRenderFreePicture(target_.display, buffer.picture);
        // A shared pixmap belongs to the image, so only our own is freed here. The image goes last
        // because its id is needed for this comparison. Zeroing the ids lets the function run
        // again without freeing twice.
        if (buffer.pixmap != 0 && buffer.pixmap != buffer.image.SharedPixmapId()) {
            XFreePixmap(target_.display, buffer.pixmap);
        }
        buffer.picture = 0;
        buffer.pixmap = 0;
        buffer.image.Free();
    }
}

bool ServerScaler::Draw(const platform::PageView& page, const std::uint32_t lookup[256],
                        const std::vector<Rect>&) {
    PageImage& image = buffers_[next_].image;
    // Checking one buffer is enough, since both always get the same size. The places are not
    // needed: the page is converted unscaled.
    if (image.Width() != page.width || image.Height() != page.height) {
        FreeBuffers();
        if (!MakeBuffers(page.width, page.height)) {
            FreeBuffers();
            return false;
        }
    }
    ConvertPage(page, lookup, target_.format, Rect{0, 0, page.width, page.height}, image.Pixels(),
                image.Pitch());
    return true;
}

void ServerScaler::Send(const std::vector<Rect>& places) {
    Buffer& buffer = buffers_[next_];
    if (buffer.picture == 0) return;
    const int width = buffer.image.Width();
    const int height = buffer.image.Height();
    const bool shared = buffer.image.kind() == PageImage::Kind::SharedPixmap;
    // The image is put into our own pixmap at most once per Send, at the first place that needs
    // scaling. A shared pixmap already holds the page.
    bool uploaded = shared;
    for (const Rect& place : places) {
        if (place.width == width && place.height == height) {
            // The page's own size: a plain copy costs the server least.
            if (shared) {
                XCopyArea(target_.display, buffer.pixmap, target_.window, target_.gc, 0, 0,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), place.x,
                          place.y);
            } else {
                buffer.image.PutTo(target_.window, target_.gc, place.x, place.y);
            }
            continue;
        }
        if (!uploaded) buffer.image.PutTo(buffer.pixmap, target_.gc, 0, 0);
        uploaded = true;
        // The transform maps the window's pixels to the page's.
        XTransform scale{};
        // For a 640-wide page on a place 1920 wide, each window pixel advances about a third of a
        // page pixel.
        scale.matrix[0][0] = ScaleStep(width, place.width);
        scale.matrix[1][1] = ScaleStep(height, place.height);
        // The homogeneous divisor: left at zero, the transform could not be used.
        scale.matrix[2][2] = XDoubleToFixed(1);
        XRenderSetPictureTransform(target_.display, buffer.picture, &scale);
        XRenderComposite(target_.display, PictOpSrc, buffer.picture, None, window_, 0, 0, 0, 0,
                         place.x, place.y, static_cast<unsigned>(place.width),
                         static_cast<unsigned>(place.height));
    }
    next_ ^= 1;
}

}  // namespace glimmora::x11
