#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Where Help > Read Manual finds the musician's manual, "manual.md": beside the
// program in the build tree, in share/corvane once installed.
namespace manual {

inline constexpr const char* kFileName = "manual.md";

// The first of the folders holding a regular file "manual.md".
std::optional<std::filesystem::path> find(const std::vector<std::filesystem::path>& folders);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read(const std::filesystem::path& file);

// Text of the box shown when the manual cannot be opened: "See the manual",
// then where the file is (`file`, when one was found but could not be shown)
// or where it would be installed (`installed`) and which folders were searched.
std::string unavailableText(const std::optional<std::filesystem::path>& file,
                            const std::filesystem::path& installed,
                            const std::vector<std::filesystem::path>& searched);

} // namespace manual
