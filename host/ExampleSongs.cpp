/*
 * Lists the songs of the first resource folder that yields any and derives a readable title from
 * each file name. Later folders are not merged in; they are looked at only while the earlier ones
 * gave nothing.
 */
#include "ExampleSongs.h"

#include <algorithm>
#include <cctype>

namespace example_songs {

std::string titleOf(const std::filesystem::path& file) {
    std::string stem = file.stem().string();
    size_t start = 0;
    while (start < stem.size() && std::isdigit(static_cast<unsigned char>(stem[start])))
        ++start;
    // A dash is skipped only after digits: "01-first-acid" starts at index 3, while a name that
    // begins with a dash keeps it as a space.
    if (start > 0 && start < stem.size() && stem[start] == '-') ++start;
    std::string title;
    bool wordStart = true;
    for (size_t i = start; i < stem.size(); ++i) {
        const char c = stem[i] == '-' || stem[i] == '_' ? ' ' : stem[i];
        title += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = c == ' ';
    }
    // A stem of digits alone, such as "01", leaves no title and is shown whole.
    return title.empty() ? stem : title;
}

std::vector<Song> find(const std::vector<std::filesystem::path>& resourceFolders) {
    for (const auto& folder : resourceFolders) {
        std::error_code ec;
        std::vector<Song> songs;
        // With ec, a missing folder gives an empty range instead of an exception, and the search
        // moves on.
        for (const auto& entry : std::filesystem::directory_iterator(folder / kFolderName, ec)) {
            if (entry.path().extension() != ".corvane" || !entry.is_regular_file(ec)) continue;
            songs.push_back({titleOf(entry.path()), entry.path()});
        }
        if (songs.empty()) continue;
        // Directory order is unspecified; sorting by file name lets the leading numbers set the
        // menu order.
        std::sort(songs.begin(), songs.end(), [](const Song& a, const Song& b) {
            return a.file.filename() < b.file.filename();
        });
        return songs;
    }
    return {};
}

} // namespace example_songs
