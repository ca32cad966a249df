/*
 * Probes two places relative to a given directory for the resources and finds the running
 * executable's own directory through Linux's /proc.
 */
#include "ResourceFolder.h"

namespace resource_folder {

std::optional<std::filesystem::path> find(const std::filesystem::path& executableDir) {
    std::error_code ec;
    for (const auto& candidate :
         {executableDir / "resources", executableDir / ".." / "share" / "corvane"}) {
        // With the error code, a failed lookup counts as no directory instead of throwing.
        if (std::filesystem::is_directory(candidate, ec))
            return std::filesystem::weakly_canonical(candidate, ec);
    }
    return std::nullopt;
}

std::filesystem::path executableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

} // namespace resource_folder
