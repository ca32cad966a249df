/*
 * Checks that the presets in the LV2 bundle match the example songs on disk. Songs are paired with
 * presets through a URI ending derived from the file name. One test compares the two lists and
 * their labels; the other restores each preset into one running instance and compares the
 * plug-in's state text with what a bare Corvane saves after reading the same song.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Corvane.h"
#include "Lv2TestHost.h"
#include "ParameterIds.h"

namespace {

std::vector<std::filesystem::path> factorySongs() {
    std::vector<std::filesystem::path> songs;
    for (const auto& entry : std::filesystem::directory_iterator(CORVANE_EXAMPLES_DIR))
        if (entry.path().extension() == ".corvane") songs.push_back(entry.path());
    // The directory iterator promises no order, so sorting keeps runs and failure messages
    // repeatable.
    std::sort(songs.begin(), songs.end());
    return songs;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// "01-first-acid.corvane" -> ".../presets/first_acid"
std::string presetUriEnding(const std::filesystem::path& song) {
    std::string stem = song.stem().string();
    // Without a dash, find gives npos, npos + 1 wraps to 0 and the whole stem stays.
    stem = stem.substr(stem.find('-') + 1);
    std::replace(stem.begin(), stem.end(), '-', '_');
    return "/presets/" + stem;
}

// What the instrument's state is once it has read the song.
std::string stateOfSong(const std::filesystem::path& song) {
    Corvane plugin;
    std::string reason;
    // A fatal ASSERT needs a function that returns void, so a failed load is only recorded here.
    EXPECT_TRUE(plugin.loadState(readFile(song), reason)) << song << ": " << reason;
    return plugin.saveState();
}

} // namespace

TEST(Lv2Presets, EveryFactorySongIsAPresetWithItsTitle) {
    Lv2TestHost host(CORVANE_LV2_BUNDLE);
    std::string error;
    ASSERT_TRUE(host.instantiate(48000.0, error)) << error;
    const auto presets = host.presets();
    const auto songs = factorySongs();
    ASSERT_EQ(songs.size(), 16u);
    ASSERT_EQ(presets.size(), songs.size());
    std::set<std::string> labels;
    for (const auto& song : songs) {
        const auto found = std::find_if(presets.begin(), presets.end(), [&](const auto& p) {
            const std::string end = presetUriEnding(song);
            return p.uri.size() > end.size() && p.uri.ends_with(end);
        });
        ASSERT_NE(found, presets.end()) << "no preset for " << song;
        EXPECT_FALSE(found->label.empty()) << found->uri;
        labels.insert(found->label);
    }
    // This also catches two songs that matched one preset, as the set would then hold fewer than
    // 16 labels.
    EXPECT_EQ(labels.size(), songs.size()) << "two presets share a label";
    EXPECT_EQ(labels.count("First Acid"), 1u);
}

// A host loads each preset into a plug-in that plays something else (Host
// Sync, another Drive, an edited pattern): its state, port values included,
// becomes the song's, and a few runs of the ports later it still is.
TEST(Lv2Presets, EachPresetRestoresTheSongsState) {
    Lv2TestHost host(CORVANE_LV2_BUNDLE);
    std::string error;
    ASSERT_TRUE(host.instantiate(48000.0, error, {{"host_sync", 1.0f}, {"drive", 12.0f}})) << error;
    std::vector<float> left, right;
    host.run(256, left, right);
    const auto presets = host.presets();
    for (const auto& song : factorySongs()) {
        const auto preset = std::find_if(presets.begin(), presets.end(), [&](const auto& p) {
            return p.uri.ends_with(presetUriEnding(song));
        });
        ASSERT_NE(preset, presets.end()) << song;
        const std::string expected = stateOfSong(song);
        // Without this check a restore that did nothing could pass. From the second song on, the
        // instance still holds the previous one.
        ASSERT_NE(host.pluginStateText(), expected) << song << ": already in that state";
        ASSERT_TRUE(host.restorePreset(preset->uri)) << preset->uri;
        EXPECT_EQ(host.pluginStateText(), expected) << preset->uri << " just restored";
        // Port values that the restore left stale would reach the plug-in in these runs, 1024
        // frames in all.
        for (int i = 0; i < 4; ++i)
            host.run(256, left, right);
        EXPECT_EQ(host.pluginStateText(), expected) << preset->uri << " after the ports ran";
    }
}
