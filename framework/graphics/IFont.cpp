/*
 * Loads a whole font file into memory and accepts it by its first four bytes, throwing from the
 * constructor otherwise.
 */
#include "IFont.h"

#include <fstream>
#include <iterator>

#include "ResourceError.h"

IFont::IFont(std::string id, const std::filesystem::path& file) : id_(std::move(id)), file_(file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ResourceError("cannot open font \"" + file.string() + "\"");
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // sfnt version tags: TrueType 1.0, Apple 'true', CFF 'OTTO', collection 'ttcf'.
    auto tagIs = [this](uint32_t tag) {
        // The tag is stored highest byte first. The size test comes first so that a short or empty
        // file is never indexed.
        return data_.size() >= 12 && ((uint32_t(data_[0]) << 24) | (uint32_t(data_[1]) << 16) |
                                      (uint32_t(data_[2]) << 8) | uint32_t(data_[3])) == tag;
    };
    if (!(tagIs(0x00010000u) || tagIs(0x74727565u) || tagIs(0x4F54544Fu) || tagIs(0x74746366u)))
        throw ResourceError("\"" + file.string() + "\" is not a TrueType or OpenType font");
}
