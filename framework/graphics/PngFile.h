#pragma once

#include <filesystem>

#include "ImageBuffer.h"

// PNG reading and writing through libpng. Any PNG colour type is accepted;
// the result is premultiplied RGBA.
namespace png {
// Throws ResourceError naming the file when it cannot be read or decoded.
ImageBuffer read(const std::filesystem::path& file);
// Throws ResourceError naming the file when it cannot be written.
void write(const std::filesystem::path& file, const ImageBuffer& image);
} // namespace png
