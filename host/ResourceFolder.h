#pragma once

#include <filesystem>
#include <optional>

// Where the editor's bitmaps and font are: "resources" next to the executable
// (build tree), else "../share/corvane" relative to it (installed).
namespace resource_folder {

std::optional<std::filesystem::path> find(const std::filesystem::path& executableDir);
std::filesystem::path executableDir();

} // namespace resource_folder
