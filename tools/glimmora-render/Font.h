// A tiny built-in bitmap font for the gallery's labels: the ten digits, each
// 3 columns by 5 rows, drawn as blocks of scale x scale pixels with one
// empty column between digits.
#pragma once

#include "tools/glimmora-render/Colouring.h"

constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 5;

// Whether the glyph of digit d (0..9) has its dot at column cx, row cy.
bool DigitDot(int d, int cx, int cy);

// Width in pixels of a non-negative number drawn at the given scale.
int NumberWidth(int number, int scale);

// Draws a non-negative number with its top-left corner at (left, top);
// pixels outside the image are skipped.
void DrawNumber(RgbImage& image, int left, int top, int number, int scale, Rgb colour);
