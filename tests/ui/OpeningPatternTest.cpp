#include <gtest/gtest.h>

#include <vector>

#include "Corvane.h"
#include "CorvaneLayout.h"
#include "EditorFactory.h"
#include "ParameterIds.h"

namespace {

// Lit tags among the pattern keys (305..316) and octave buttons (317, 318).
std::vector<int> litPatternTags(const IGraphics& editor) {
    std::vector<int> lit;
    for (int tag = 305; tag <= 318; ++tag)
        if (editor.getControlWithTag(tag)->value() == 1.0) lit.push_back(tag);
    return lit;
}

class OpeningPattern : public ::testing::TestWithParam<int> {};

// The editor opens showing the pattern the sequencer is on, before any record
// from the audio side, and selects nothing: the pattern stays, the octave bank
// is not moved (an "Octav 3" edit would set it to 1) and no grid is posted.
TEST_P(OpeningPattern, KeysAndOctaveShowTheCurrentPatternWithoutAnEdit) {
    const int pattern = GetParam();
    Corvane plugin;
    installCorvaneEditor(plugin);
    plugin.parameterReset();
    plugin.sequencer().currentPattern = pattern; // as a MIDI pattern change leaves it
    ASSERT_EQ(plugin.sequencer().octaveBank, 0);
    const int gridsBefore = plugin.gridSender.pending();

    auto editor = createEditor(plugin, ResourceLocator({CORVANE_TEST_RESOURCE_DIR}));

    EXPECT_EQ(litPatternTags(*editor),
              (std::vector<int>{305 + pattern % 12, pattern < 12 ? 317 : 318}));
    EXPECT_EQ(plugin.sequencer().currentPattern, pattern);
    EXPECT_EQ(plugin.sequencer().octaveBank, 0);
    EXPECT_EQ(plugin.gridSender.pending(), gridsBefore);
    EXPECT_EQ(plugin.patternSender.pending(), 0);
    // The parameters agree with what is lit.
    EXPECT_EQ(plugin.param(param::kUpperBank)->value(), pattern >= 12 ? 1.0 : 0.0);
    EXPECT_EQ(plugin.param(param::kPatternButton0 + pattern % 12)->value(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(BothBanksAndTheirEnds, OpeningPattern,
                         ::testing::Values(0, 5, 11, 12, 14, 23));

TEST(OpeningPatternAgain, AnEditorOpenedLaterShowsThePatternOfThatMoment) {
    Corvane plugin;
    installCorvaneEditor(plugin);
    plugin.parameterReset();
    const ResourceLocator resources({CORVANE_TEST_RESOURCE_DIR});
    EXPECT_EQ(litPatternTags(*createEditor(plugin, resources)), (std::vector<int>{305, 317}));
    plugin.sequencer().currentPattern = 19;
    EXPECT_EQ(litPatternTags(*createEditor(plugin, resources)), (std::vector<int>{312, 318}));
}

} // namespace
