#pragma once

#include <filesystem>

#include "Pixmap.h"

// PNG reading and writing through libpng. Any PNG colour type is accepted;
// the result is premultiplied RGBA.
namespace png {
// Throws ResourceError naming the file when it cannot be read or decoded.
Pixmap read(const std::filesystem::path& file);
// Throws ResourceError naming the file when it cannot be written.
void write(const std::filesystem::path& file, const Pixmap& image);
} // namespace png
