/*
 * Moves images between files and memory through libpng's simplified API. On the file side pixels
 * are straight 8-bit RGBA; ImageBuffer converts them to and from its premultiplied form. A failure
 * in either direction becomes a ResourceError carrying libpng's own message.
 */
#include "PngFile.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "ResourceError.h"

namespace png {

ImageBuffer read(const std::filesystem::path& file) {
    png_image image;
    // libpng expects the structure zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    const std::string name = file.string();
    if (!png_image_begin_read_from_file(&image, name.c_str()))
        throw ResourceError("cannot read PNG \"" + name + "\": " + image.message);
    // Set between the two read steps: the header is known by now, the size below depends on the
    // format, and the second step converts the file's pixels to it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        // The message is copied out before the image's state is released.
        const std::string why = image.message;
        png_image_free(&image);
        throw ResourceError("cannot decode PNG \"" + name + "\": " + why);
    }
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    png_image_free(&image);
    return ImageBuffer::fromStraightRgba(width, height, rgba.data());
}

void write(const std::filesystem::path& file, const ImageBuffer& pixmap) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixmap.width());
    image.height = static_cast<png_uint_32>(pixmap.height());
    image.format = PNG_FORMAT_RGBA;
    const std::vector<uint8_t> rgba = pixmap.straightRgba();
    const std::string name = file.string();
    // A row stride of 0 tells libpng that the rows are packed, as straightRgba() returns them.
    if (!png_image_write_to_file(&image, name.c_str(), 0, rgba.data(), 0, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        throw ResourceError("cannot write PNG \"" + name + "\": " + why);
    }
}

} // namespace png
