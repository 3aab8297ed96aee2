/*
 * Picks a picture format from a path's extension and writes pictures into an OutputFile that is
 * already open. Both writers hand the finished stream to Commit and return its result; WritePng
 * returns before that when libpng fails, so the target keeps its old content.
 */
#include "tools/glimmora-render/ImageFiles.h"

#include <png.h>

#include <cctype>
#include <cstring>

#include "tools/glimmora-render/OutputFile.h"

ImageFormat FormatOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: in "shots.v2/field" the dot is at 5 and the
    // slash at 8, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return ImageFormat::Unknown;
    }
    // A bare ".png" (no name before the dot) is no picture file name either.
    if (dot == 0 || (slash != std::string::npos && dot == slash + 1)) return ImageFormat::Unknown;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "pgm") return ImageFormat::Pgm;
    if (ext == "png") return ImageFormat::Png;
    return ImageFormat::Unknown;
}

bool WritePgm(OutputFile& file, const IndexField& field, std::string* error) {
    std::fprintf(file.Stream(), "P5\n%d %d\n255\n", field.width, field.height);
    // The result is not tested here because a failed write sets the stream's error flag, which
    // Commit checks.
    std::fwrite(field.index.data(), 1, field.index.size(), file.Stream());
    return file.Commit(error);
}

bool WritePng(OutputFile& file, const RgbImage& image, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // The row stride of 0 means rows lie packed, so image.rgb must hold width * height * 3 bytes.
    const int ok = png_image_write_to_stdio(&png, file.Stream(), 0, image.rgb.data(), 0, nullptr);
    if (!ok) {
        *error = "cannot write '" + file.Path() + "': " + png.message;
        png_image_free(&png);
        return false;  // the OutputFile removes its temporary file
    }
    png_image_free(&png);
    return file.Commit(error);
}
