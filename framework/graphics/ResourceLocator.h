#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Finds editor resources (bitmaps, fonts) by file name in an ordered list of
// folders. The list is explicit so lookup never depends on the current
// working directory.
class ResourceLocator {
public:
    ResourceLocator() = default;
    explicit ResourceLocator(std::vector<std::filesystem::path> folders)
        : folders_(std::move(folders)) {}

    // Folders next to a program: <exe dir>, <exe dir>/resources and
    // <exe dir>/../share/<appName>, in that order.
    static ResourceLocator besideExecutable(const std::string& appName);

    void addFolder(const std::filesystem::path& folder) { folders_.push_back(folder); }
    const std::vector<std::filesystem::path>& folders() const { return folders_; }

    // Full path of the first folder's file with that name; throws
    // ResourceError naming the file and the folders searched.
    std::filesystem::path find(const std::string& fileName) const;

private:
    std::vector<std::filesystem::path> folders_;
};
