/*
 * Checks how titles are made from file names, and that the songs in the resource folder load into
 * a fresh Corvane each and save back as states that all differ.
 */
#include <gtest/gtest.h>

#include <set>

#include "Corvane.h"
#include "ExampleSongs.h"
#include "ReadFile.h"

namespace {

// A leading number and dash are dropped, the remaining dashes become spaces and each word gets a
// capital; a name that is just a number keeps it.
TEST(ExampleSongs, TitlesComeFromTheFileNames) {
    EXPECT_EQ(example_songs::titleOf("01-first-acid.corvane"), "First Acid");
    EXPECT_EQ(example_songs::titleOf("/x/16-deep-hypnotic.corvane"), "Deep Hypnotic");
    EXPECT_EQ(example_songs::titleOf("plain.corvane"), "Plain");
    EXPECT_EQ(example_songs::titleOf("42.corvane"), "42");
}

// The factory set: at least 16 songs, each loading as a state the instrument
// wrote, each one different from the defaults and from the others.
TEST(ExampleSongs, TheFactorySetLoadsAndEverySongIsItsOwn) {
    const auto songs = example_songs::find({"/nonexistent", CORVANE_RESOURCE_DIR});
    ASSERT_GE(songs.size(), 16u);
    Corvane defaults;
    defaults.parameterReset();
    // Seeded with the default state, so a song equal to the defaults fails the insert below just
    // as a duplicate does.
    std::set<std::string> states{defaults.saveState()};
    std::set<std::string> titles;
    for (const auto& song : songs) {
        SCOPED_TRACE(song.file.string());
        std::string reason;
        const auto text = readWholeFile(song.file, reason);
        ASSERT_TRUE(text) << reason;
        Corvane plugin;
        plugin.parameterReset();
        ASSERT_TRUE(plugin.loadState(*text, reason)) << reason;
        EXPECT_TRUE(states.insert(plugin.saveState()).second) << "the same as another song";
        EXPECT_TRUE(titles.insert(song.title).second);
    }
}

} // namespace
