#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The factory songs installed with the program (File > Open Example): the
// .corvane files of the folder "examples" beside the editor's resources.
namespace example_songs {

inline constexpr const char* kFolderName = "examples";

struct Song {
    std::string title; // "First Acid" for 01-first-acid.corvane
    std::filesystem::path file;
};

// The songs of the first of the resource folders that has an "examples"
// folder holding any, in file-name order.
std::vector<Song> find(const std::vector<std::filesystem::path>& resourceFolders);

// "01-first-acid.corvane" -> "First Acid": the leading number dropped, words
// capitalised.
std::string titleOf(const std::filesystem::path& file);

} // namespace example_songs
