/*
 * Checks what the path names before opening it, then copies the bytes unchanged through a string
 * stream; each failure fills in reason and returns nothing.
 */
#include "ReadFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& reason) {
    std::error_code ec;
    // Follows symbolic links, so a link to a regular file is accepted.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        reason = "the file does not exist";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        reason = "not a file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = std::string("the file cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file sets the fail bit on text, not on in, and so still returns an empty string.
    text << in.rdbuf();
    if (in.bad()) {
        reason = "reading the file failed";
        return std::nullopt;
    }
    return text.str();
}
