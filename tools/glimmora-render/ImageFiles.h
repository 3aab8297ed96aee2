// Writing pictures: the index field as binary PGM, RGB pictures as PNG. Both
// write into an OutputFile that the caller opened (before the work of
// rendering, so a bad path fails at once) and commit it; a failed write
// leaves no file behind.
#pragma once

#include <string>

#include "tools/glimmora-render/Colouring.h"
#include "tools/glimmora-render/Field.h"
#include "tools/glimmora-render/OutputFile.h"

enum class ImageFormat { Unknown, Pgm, Png };

// The format named by the file's extension (.pgm or .png, any case).
ImageFormat FormatOfPath(const std::string& path);

// P5, width, height, maxval 255, then one byte per pixel (its palette
// index), rows from the top; nothing else.
bool WritePgm(OutputFile& file, const IndexField& field, std::string* error);

// An 8-bit RGB PNG.
bool WritePng(OutputFile& file, const RgbImage& image, std::string* error);
