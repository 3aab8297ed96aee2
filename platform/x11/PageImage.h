// One picture in the window's pixel layout that the program writes and the
// X server reads.
//
// Kinds, best first: a pixmap in shared memory (the server reads what the
// program wrote, with no request at all); an image in shared memory, sent
// with XShmPutImage (the server copies it); an image in the program's
// memory, sent whole with XPutImage (a server far away).
#pragma once

#include "platform/x11/XHeaders.h"

#include <cstdint>

namespace glimmora::x11 {

class PageImage {
  public:
    enum class Kind { SharedPixmap, SharedImage, Plain };

    PageImage() = default;
    ~PageImage() { Free(); }
    PageImage(const PageImage&) = delete;
    PageImage& operator=(const PageImage&) = delete;

    // Makes an image of that size, of the kind asked for or the next one
    // down when the server refuses it. False when none could be made.
    bool Make(Display* display, Drawable where, Visual* visual, int depth, int bitsPerPixel,
              int width, int height, Kind kind);
    void Free();

    Kind kind() const { return kind_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint8_t* Pixels() const;
    long Pitch() const;
    // The shared pixmap (SharedPixmap only; 0 otherwise).
    Pixmap SharedPixmapId() const { return pixmap_; }
    // Sends the whole image to `target` at x, y (the image kinds).
    void PutTo(Drawable target, GC gc, int x, int y) const;

  private:
    bool MakeShared(Drawable where, Visual* visual, int depth, bool asPixmap);
    // Gives back what the server and the system hold; keeps the size.
    void Release();

    Display* display_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool attached_ = false;
    Pixmap pixmap_ = 0;
    Kind kind_ = Kind::Plain;
    int width_ = 0, height_ = 0;
};

// The best kind this display offers.
PageImage::Kind BestImageKind(Display* display);

}  // namespace glimmora::x11
