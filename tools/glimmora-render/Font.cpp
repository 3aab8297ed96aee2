/*
 * Draws numbers from a table of digit shapes. DrawNumber splits the number into decimal digits,
 * asks DigitDot about each cell and paints a block of pixels for each dot, relying on
 * RgbImage::Set to clip.
 */
#include "tools/glimmora-render/Font.h"

#include <string>

namespace {

// One row per string, '#' a dot.
const char* const kGlyphs[10][kGlyphHeight] = {
    {"###", "#.#", "#.#", "#.#", "###"},  // 0
    {".#.", "##.", ".#.", ".#.", "###"},  // 1
    {"###", "..#", "###", "#..", "###"},  // 2
    {"###", "..#", ".##", "..#", "###"},  // 3
    {"#.#", "#.#", "###", "..#", "..#"},  // 4
    {"###", "#..", "###", "..#", "###"},  // 5
    {"###", "#..", "###", "#.#", "###"},  // 6
    {"###", "..#", ".#.", ".#.", ".#."},  // 7
    {"###", "#.#", "###", "#.#", "###"},  // 8
    {"###", "#.#", "###", "..#", "###"},  // 9
};

}  // namespace

bool DigitDot(int d, int cx, int cy) {
    // The range test guards the table lookup and makes anything outside it count as empty.
    if (d < 0 || d > 9 || cx < 0 || cx >= kGlyphWidth || cy < 0 || cy >= kGlyphHeight) {
        return false;
    }
    return kGlyphs[d][cy][cx] == '#';
}

int NumberWidth(int number, int scale) {
    const int digits = static_cast<int>(std::to_string(number).size());
    // The last digit has no gap after it: 12 at scale 3 is (2 * 4 - 1) * 3 = 21 pixels wide.
    return (digits * (kGlyphWidth + 1) - 1) * scale;
}

void DrawNumber(RgbImage& image, int left, int top, int number, int scale, Rgb colour) {
    const std::string text = std::to_string(number);
    int glyphLeft = left;
    for (char c : text) {
        // A minus sign would give -3, for which DigitDot has no dots, leaving a blank space.
        const int d = c - '0';
        for (int cy = 0; cy < kGlyphHeight; ++cy) {
            for (int cx = 0; cx < kGlyphWidth; ++cx) {
                if (!DigitDot(d, cx, cy)) continue;
                for (int py = 0; py < scale; ++py) {
                    for (int px = 0; px < scale; ++px) {
                        image.Set(glyphLeft + cx * scale + px, top + cy * scale + py, colour);
                    }
                }
            }
        }
        // Moves on by the glyph and its empty column, 12 pixels at scale 3.
        glyphLeft += (kGlyphWidth + 1) * scale;
    }
}
