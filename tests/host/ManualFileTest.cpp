/*
 * Checks how the manual is located in an ordered list of folders, how it is read, and what text
 * stands in for it. The fixture builds a fresh temporary tree per test, and the tests add or
 * remove manual.md in it between calls, so each expectation depends on the steps before it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdlib.h>

#include "ManualFile.h"

namespace {

struct TempFolders : ::testing::Test {
    std::filesystem::path root;
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/corvane-manual-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* f : {"exe", "exe/resources", "share/corvane"})
            std::filesystem::create_directories(root / f);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::vector<std::filesystem::path> folders() const {
        // The order is the search priority: a copy under exe beats the one under share.
        return {root / "exe", root / "exe/resources", root / "share/corvane"};
    }
    void write(const std::filesystem::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
};

TEST_F(TempFolders, TheFirstFolderHoldingTheManualWins) {
    EXPECT_FALSE(manual::find(folders()));
    write(root / "share/corvane/manual.md", "installed");
    EXPECT_EQ(manual::find(folders()), root / "share/corvane/manual.md");
    write(root / "exe/manual.md", "# Corvane manual\n\nbuild tree\n");
    ASSERT_EQ(manual::find(folders()), root / "exe/manual.md");
    EXPECT_EQ(manual::read(root / "exe/manual.md"), "# Corvane manual\n\nbuild tree\n");
    // A folder of that name is not the manual.
    std::filesystem::remove(root / "exe/manual.md");
    // A search that only asked whether the path exists would stop here instead of going on to
    // share.
    std::filesystem::create_directory(root / "exe/manual.md");
    EXPECT_EQ(manual::find(folders()), root / "share/corvane/manual.md");
    EXPECT_FALSE(manual::read(root / "exe/missing.md"));
}

TEST_F(TempFolders, TheBoxSaysWhereTheManualIsOrWouldBe) {
    const std::filesystem::path installed = "/usr/local/share/corvane/manual.md";
    EXPECT_EQ(manual::unavailableText(root / "exe/manual.md", installed, folders()),
              "See the manual: " + (root / "exe/manual.md").string());
    const std::string missing = manual::unavailableText(std::nullopt, installed, folders());
    // Searching backwards from position 0 can only match at the start, so this is a "begins with"
    // test.
    EXPECT_EQ(missing.rfind("See the manual: /usr/local/share/corvane/manual.md", 0), 0u)
        << missing;
    for (const auto& f : folders())
        EXPECT_NE(missing.find(f.string()), std::string::npos) << missing;
}

} // namespace
