// Lines of text as a device context draws them: the face fontconfig matches
// for the asked name ("Arial" gives Liberation Sans on Debian), sized so its
// cell height (ascent + descent) is the asked height, drawn without
// antialiasing. The line becomes a one-bit mask; a window draws it with a
// stipple, a page with two palette indexes.
//
// Needs no display: pages get text on a machine without a screen too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Backend.h"

namespace glimmora::linux_desktop {

// A line rasterised: `width` x `height` cells of 0 (paper) or 1 (ink).
struct TextMask {
    int width = 0;
    int height = 0;
    int ascent = 0;
    std::vector<std::uint8_t> ink;
    bool At(int x, int y) const { return ink[static_cast<size_t>(y) * width + x] != 0; }
};

// The font file fontconfig picks for a face name ("" for the default face).
std::string MatchFontFile(const char* face);

// The line in the font of `cellHeight` (0: the default size); an empty mask
// when no font can be loaded.
TextMask RasteriseLine(const char* face, int cellHeight, const char* text, int length);

// Draws the line into an 8-bit page at (x, y), clipped to the page.
void DrawIntoPage(const platform::PageBuffer& page, const platform::TextLine& line, BYTE ink,
                  BYTE paper);

}  // namespace glimmora::linux_desktop
