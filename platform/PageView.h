// An 8-bit page anyone may read: one palette index per pixel, rows `pitch`
// bytes apart. What every presenter of the saver's picture takes, together
// with the 256 palette entries to show it through. Plain types only, so it
// means the same to the real Windows headers and to ours.
#pragma once

namespace glimmora::platform {

struct PageView {
    const unsigned char* pixels;  // null: no page
    int pitch;
    int width;
    int height;
};

}  // namespace glimmora::platform
