// The contact sheet of all 46 patterns: eight columns of thumbnails, each
// the whole field scaled to a quarter (every 4 x 4 block of pixels averaged
// in colour) and labelled above with its pattern number.
#pragma once

#include "tools/glimmora-render/Colouring.h"

constexpr int kGalleryColumns = 8;
constexpr int kThumbScale = 4;  // field pixels per thumbnail pixel, each way

// Renders every pattern's field under the current geometry and lays out the sheet.
RgbImage MakeGallery(const Palette& palette);
