/*
 * Resolves a bare file name against an ordered folder list, where the first regular file wins and
 * a miss reports the folders tried.
 */
#include "ResourceLocator.h"

#include <system_error>

#include "ExecutablePath.h"
#include "ResourceError.h"

ResourceLocator ResourceLocator::besideExecutable(const std::string& appName) {
    const std::filesystem::path exe = executablePath();
    // With the program's path unknown the list is empty, and find() throws with "no folders" until
    // addFolder() supplies one.
    if (exe.empty()) return ResourceLocator{};
    const std::filesystem::path dir = exe.parent_path();
    return ResourceLocator({dir, dir / "resources", dir.parent_path() / "share" / appName});
}

std::filesystem::path ResourceLocator::find(const std::string& fileName) const {
    // A bare file name only: a path would escape the resource folders.
    if (fileName.empty() || std::filesystem::path(fileName).has_parent_path())
        throw ResourceError("invalid resource name \"" + fileName + "\"");
    std::string searched;
    for (const auto& folder : folders_) {
        std::error_code ec;
        const std::filesystem::path candidate = folder / fileName;
        // The error_code overload does not throw for a folder that cannot be examined; the search
        // goes on to the next one.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
        searched += searched.empty() ? "" : ", ";
        searched += folder.string();
    }
    throw ResourceError("resource \"" + fileName + "\" not found (searched: " +
                        (searched.empty() ? std::string("no folders") : searched) + ")");
}
