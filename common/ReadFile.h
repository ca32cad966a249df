#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The whole contents of a regular file, or nothing and a one-line reason
// (missing, a folder, unreadable). Never throws.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& reason);
