#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A TrueType or OpenType font file registered under an id. The editor's
// text is baked into its bitmaps, so the font is only validated and kept
// for controls that want to render text.
class IFont {
public:
    // Throws ResourceError naming the file when it is unreadable or not a font.
    IFont(std::string id, const std::filesystem::path& file);

    const std::string& id() const { return id_; }
    const std::filesystem::path& file() const { return file_; }
    const std::vector<uint8_t>& data() const { return data_; }

private:
    std::string id_;
    std::filesystem::path file_;
    std::vector<uint8_t> data_;
};
