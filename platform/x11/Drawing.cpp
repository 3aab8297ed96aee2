/*
 * Turns a visual into a pixel layout, a colour into a pixel value for that layout, and a text mask
 * into a stippled rectangle fill. The pixel values PixelOf makes are of the sort DrawMask takes as
 * ink and paper, since both go into a GC.
 */
#include "platform/x11/Drawing.h"

#include <vector>

namespace glimmora::x11 {

using linux_desktop::PackColour;
using linux_desktop::PixelFormat;
using linux_desktop::TextMask;

PixelFormat FormatOf(Display* display, Visual* visual, int depth) {
    PixelFormat format;
    format.bitsPerPixel = 0;
    if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor)) {
        return format;
    }
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    for (int i = 0; i < count; ++i) {
        // Depth and storage size differ: pixels of depth 24 are commonly stored in 32 bits. A
        // depth the server does not list leaves 0.
        if (formats[i].depth == depth) format.bitsPerPixel = formats[i].bits_per_pixel;
    }
    if (formats) XFree(formats);
    format.redMask = static_cast<std::uint32_t>(visual->red_mask);
    format.greenMask = static_cast<std::uint32_t>(visual->green_mask);
    format.blueMask = static_cast<std::uint32_t>(visual->blue_mask);
    const int one = 1;
    bool littleEndian = *reinterpret_cast<const char*>(&one) == 1;
    // The first byte of `one` is 1 on a little-endian machine. Swapping is needed only when the
    // server's image order differs: LSBFirst with a little-endian client gives false.
    format.swapBytes = (ImageByteOrder(display) == LSBFirst) != littleEndian;
    return format;
}

unsigned long PixelOf(const PixelFormat& format, std::uint32_t colour) {
    PixelFormat unswapped = format;
    unswapped.swapBytes = false;  // a GC takes pixel values, not bytes
    // Red sits in the low byte: 0x00FF8000 gives red 0, green 0x80, blue 0xFF.
    return PackColour(unswapped, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void DrawMask(Display* display, Drawable target, GC gc, const TextMask& mask, int x, int y,
              unsigned long ink, unsigned long paper, bool opaque) {
    if (mask.width <= 0 || mask.height <= 0) return;
    // A bitmap in the order XCreateBitmapFromData reads: rows of bytes, low bit first.
    int rowBytes = (mask.width + 7) / 8;
    std::vector<char> bits(static_cast<size_t>(rowBytes) * mask.height, 0);
    for (int row = 0; row < mask.height; ++row) {
        for (int column = 0; column < mask.width; ++column) {
            if (mask.At(column, row)) {
                // Column 10 of a 12-pixel row lands in the second of its 2 bytes, as bit 2.
                bits[static_cast<size_t>(row) * rowBytes + column / 8] |=
                    static_cast<char>(1 << (column % 8));
            }
        }
    }
    Pixmap stipple =
        XCreateBitmapFromData(display, target, bits.data(), static_cast<unsigned>(mask.width),
                              static_cast<unsigned>(mask.height));
    XGCValues values;
    values.foreground = ink;
    values.background = paper;
    // FillStippled leaves the pixels under clear bits as they are; FillOpaqueStippled paints them
    // in the background colour.
    values.fill_style = opaque ? FillOpaqueStippled : FillStippled;
    values.stipple = stipple;
    // Without this origin the stipple would repeat from the drawable's corner, and the text would
    // come out shifted within its rectangle.
    values.ts_x_origin = x;
    values.ts_y_origin = y;
    XChangeGC(display, gc,
              GCForeground | GCBackground | GCFillStyle | GCStipple | GCTileStipXOrigin |
                  GCTileStipYOrigin,
              &values);
    XFillRectangle(display, target, gc, x, y, static_cast<unsigned>(mask.width),
                   static_cast<unsigned>(mask.height));
    // Later fills with this GC are solid again; its foreground and background stay changed.
    values.fill_style = FillSolid;
    XChangeGC(display, gc, GCFillStyle, &values);
    // The server handles requests in order, so the fill is done before the stipple is freed.
    XFreePixmap(display, stipple);
}

}  // namespace glimmora::x11
