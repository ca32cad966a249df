#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Small file systems for fault tests: a tmpfs of a few pages that fills up,
// or is made read-only. The mounts live in a mount namespace of the test
// process's own, so they vanish with it even when the test crashes; programs
// the test starts afterwards see them. Root (CAP_SYS_ADMIN) only: each call
// returns an empty string on success, else why it could not be done.
namespace private_mount {

// Call before the test starts any thread or child process that should see
// the mounts.
std::string enterOwnNamespace();
std::string mountTmpfs(const std::filesystem::path& at, std::size_t bytes);
std::string remountReadOnly(const std::filesystem::path& at);
// Lazily, so a process still holding a file there does not stop it.
void unmount(const std::filesystem::path& at);
// Writes a file of zeros into the folder until the file system is full.
std::string fill(const std::filesystem::path& folder);

} // namespace private_mount
