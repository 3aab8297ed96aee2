// An animated GIF written frame by frame: each frame is a palette-indexed
// picture with its own 256-colour table, which is exactly what the saver's
// screen is (a page of indices shown through a palette).
#pragma once

#include <string>

#include "tools/glimmora-render/Colouring.h"
#include "tools/glimmora-render/Field.h"
#include "tools/glimmora-render/OutputFile.h"

struct GifFileType;

class GifWriter {
public:
    GifWriter() = default;
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Starts an endlessly looping animation of `width` x `height` frames.
    bool Begin(OutputFile& file, int width, int height, std::string* error);
    // Adds a frame shown for `centiseconds`.
    bool AddFrame(const IndexField& field, const Palette& palette, int centiseconds,
                  std::string* error);
    // Ends the stream; the caller then commits the file.
    bool End(std::string* error);

private:
    GifFileType* gif_ = nullptr;
};
