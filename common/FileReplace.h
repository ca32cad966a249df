#pragma once

#include <filesystem>
#include <string>

// The two steps of writing a file through a temporary one that differ between
// systems: giving the temporary file (which mkstemp creates private) the
// permissions a new file gets, and moving it over the target in one step.
namespace file_replace {

void giveNewFilePermissions(int fd);
// An empty string on success, otherwise the system's reason.
std::string moveOver(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace file_replace
