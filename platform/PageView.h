// An 8-bit page anyone may read: one palette index per pixel, rows `pitch`
// bytes apart. What every presenter of the saver's picture takes, together
// with the 256 palette entries to show it through.
#pragma once

#include "platform/platform.h"

namespace glimmora::platform {

struct PageView {
    const BYTE* pixels;  // null: no page
    LONG pitch;
    int width;
    int height;
};

}  // namespace glimmora::platform
