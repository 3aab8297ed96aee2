/*
 * Encodes index fields as an endlessly looping GIF through giflib. Begin must succeed before
 * AddFrame, which is called once per picture, and End finishes the stream; the destructor closes a
 * GIF that was left open. Encoded bytes reach the OutputFile's stream through WriteToStream, so
 * that file must stay open until the GIF is closed.
 */
#include "tools/glimmora-render/GifWriter.h"

#include <gif_lib.h>

#include <cstdio>
#include <vector>

namespace {

int WriteToStream(GifFileType* gif, const GifByteType* bytes, int length) {
    FILE* stream = static_cast<FILE*>(gif->UserData);
    // giflib compares this count with the length it asked for, so a short write turns into an
    // error of the calling function.
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(length), stream));
}

std::string GifError(const char* what, int code) {
    const char* reason = GifErrorString(code);
    return std::string("cannot write the GIF (") + what + "): " + (reason ? reason : "unknown");
}

}  // namespace

GifWriter::~GifWriter() {
    if (gif_ != nullptr) {
        int code = 0;
        // A destructor cannot report a failure, so the code is dropped; End is the way to learn
        // whether closing worked.
        EGifCloseFile(gif_, &code);
    }
}

bool GifWriter::Begin(OutputFile& file, int width, int height, std::string* error) {
    int code = 0;
    gif_ = EGifOpen(file.Stream(), WriteToStream, &code);
    if (gif_ == nullptr) {
        *error = GifError("open", code);
        return false;
    }
    // Selects GIF89a, the version that defines the loop and frame timing extensions used here.
    EGifSetGifVersion(gif_, true);
    // No global colour map is given, because each frame brings its own.
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR) {
        *error = GifError("screen", gif_->Error);
        return false;
    }
    // Loop for ever.
    static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                                            '2', '.', '0'};
    // The first byte identifies the loop block; the other two are the repeat count, low byte
    // first, where 0 means no limit.
    static const GifByteType kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof kNetscape, kNetscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        *error = GifError("loop", gif_->Error);
        return false;
    }
    return true;
}

bool GifWriter::AddFrame(const IndexField& field, const Palette& palette, int centiseconds,
                         std::string* error) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    // Stored in two bytes, so the caller must keep it within 0..65535.
    control.DelayTime = centiseconds;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
        GIF_ERROR) {
        *error = GifError("frame timing", gif_->Error);
        return false;
    }

    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    if (map == nullptr) {
        *error = "cannot write the GIF: out of memory";
        return false;
    }
    const bool described =
        EGifPutImageDesc(gif_, 0, 0, field.width, field.height, false, map) != GIF_ERROR;
    // giflib keeps its own copy of the map, so this one is freed at once, before the result is
    // tested, and neither path leaks it.
    GifFreeMapObject(map);
    if (!described) {
        *error = GifError("frame", gif_->Error);
        return false;
    }
    // EGifPutLine takes a pointer to writable pixels, so each row is copied out of the const field
    // into this buffer.
    std::vector<GifPixelType> row(static_cast<size_t>(field.width));
    for (int y = 0; y < field.height; ++y) {
        for (int x = 0; x < field.width; ++x) row[static_cast<size_t>(x)] = field.At(x, y);
        if (EGifPutLine(gif_, row.data(), field.width) == GIF_ERROR) {
            *error = GifError("pixels", gif_->Error);
            return false;
        }
    }
    return true;
}

bool GifWriter::End(std::string* error) {
    int code = 0;
    const int result = EGifCloseFile(gif_, &code);
    // Cleared even when closing failed, so the destructor does not close the same handle again.
    gif_ = nullptr;
    if (result == GIF_ERROR) {
        *error = GifError("close", code);
        return false;
    }
    return true;
}
