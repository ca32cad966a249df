#include "CorvaneEditorFixture.h"
#include "EditorCommands.h"
#include "ParameterIds.h"
#include "SyncMode.h"

namespace {

using PatternControls = CorvaneEditor;

constexpr int kLowerBank = 317, kUpperBank = 318, kC = 305;

std::vector<int> litPatternTags(const CorvaneEditor& t) {
    std::vector<int> lit;
    for (int tag = 305; tag <= 318; ++tag)
        if (t.valueOf(tag) == 1.0) lit.push_back(tag);
    return lit;
}

bool isCleared(const Pattern& p) {
    for (const Step& s : p.steps)
        if (s.key != 0 || s.octave != 0 || s.accent || s.slide || !s.gate) return false;
    return true;
}

TEST_F(PatternControls, ASelectionOfTheInstrumentLightsKeyAndOctaveWithoutAnEdit) {
    const std::pair<int32_t, std::vector<int>> cases[] = {{15, {308, kUpperBank}},
                                                          {0, {305, kLowerBank}},
                                                          {23, {316, kUpperBank}},
                                                          {11, {316, kLowerBank}}};
    for (const auto& [pattern, lit] : cases) {
        selectFromInstrument(pattern);
        EXPECT_EQ(litPatternTags(*this), lit) << "pattern " << pattern;
        EXPECT_EQ(seq().currentPattern, pattern);
        // The bank follows because the instrument mirrors its selection.
        EXPECT_EQ(seq().octaveBank, pattern >= 12 ? 1 : 0);
        EXPECT_EQ(param(param::kUpperBank), pattern >= 12 ? 1.0 : 0.0);
        EXPECT_EQ(param(param::kPatternButton0 + pattern % 12), 1.0);
        EXPECT_TRUE(edits.empty()) << "pattern " << pattern;
    }
}

// A record only changes what is shown: even one that disagrees with the
// instrument (it waited while the selection moved on) selects nothing.
TEST_F(PatternControls, APatternRecordSelectsNothing) {
    selectFromInstrument(2);
    plugin.idleCallback();
    const int gridsBefore = plugin.gridSender.pending();
    sendValue(305, 14);
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(litPatternTags(*this), (std::vector<int>{307, kUpperBank}));
    EXPECT_EQ(seq().currentPattern, 2);
    EXPECT_EQ(seq().octaveBank, 0);
    EXPECT_EQ(plugin.gridSender.pending(), gridsBefore);
}

TEST_F(PatternControls, ASelectionInTheOtherBankShowsItsGrid) {
    selectFromInstrument(0);
    seq().randomizePattern(16);
    seq().randomizePattern(4);
    selectFromInstrument(16);
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(seq().currentPattern, 16);
    EXPECT_EQ(litPatternTags(*this), (std::vector<int>{309, kUpperBank}));
    EXPECT_EQ(shownGrid(), PatternSequencer::patternToGrid(seq().pattern(16)));
}

TEST_F(PatternControls, ShortPatternRecordsCountAsPatternZero) {
    sendValue(305, 20);
    const ValueRecord r = makeValueRecord(305, 20);
    editor->deliverControlMessage(305, 0, 12, r.data());
    EXPECT_EQ(litPatternTags(*this), (std::vector<int>{305, kLowerBank}));
    editor->deliverControlMessage(305, 2, 16, r.data()); // other message ids: ignored
    EXPECT_EQ(litPatternTags(*this), (std::vector<int>{305, kLowerBank}));
    EXPECT_TRUE(edits.empty());
}

TEST_F(PatternControls, ClickingOctav3WhileOctav2IsLit) {
    selectFromInstrument(4);
    edits.clear();
    click(kUpperBank);
    EXPECT_EQ(edits, (std::vector<Edit>{{317, 1.0}, {316, 0.0}}));
    EXPECT_EQ(litPatternTags(*this), (std::vector<int>{309, kUpperBank}));
    EXPECT_EQ(seq().octaveBank, 1);
    EXPECT_EQ(seq().currentPattern, 16);
    // The lit octave button toggles off in the base press, then lights again.
    edits.clear();
    click(kUpperBank);
    EXPECT_EQ(edits, (std::vector<Edit>{{317, 0.0}, {317, 1.0}}));
    EXPECT_EQ(valueOf(kUpperBank), 1.0);
}

TEST_F(PatternControls, ClickingPatternKeysSelectsAndKeepsOneLit) {
    selectFromInstrument(0);
    edits.clear();
    click(309); // "E"
    EXPECT_EQ(edits, (std::vector<Edit>{{308, 1.0}, {304, 0.0}, {308, 0.0}, {308, 1.0}}));
    EXPECT_EQ(litPatternTags(*this), (std::vector<int>{309, kLowerBank}));
    EXPECT_EQ(seq().currentPattern, 4);
    edits.clear();
    click(309); // the lit key: 0 then 1, selecting its pattern again
    EXPECT_EQ(edits, (std::vector<Edit>{{308, 0.0}, {308, 1.0}}));
    EXPECT_EQ(seq().currentPattern, 4);
}

TEST_F(PatternControls, KeyMenuHasTheTwentySixItemsAndOctaveButtonsNone) {
    const std::vector<std::string> items = contextMenu(306, -1);
    ASSERT_EQ(items.size(), 27u); // and "Copy pattern", "Paste" only after a copy
    EXPECT_EQ(items[26], "Copy pattern C# 2");
    EXPECT_EQ(items[0], "Clear pattern");
    EXPECT_EQ(items[1], "Randomize pattern");
    EXPECT_EQ(items[2], "Copy to pattern C on Octave 2");
    EXPECT_EQ(items[5], "Copy to pattern D# on Octave 2");
    EXPECT_EQ(items[13], "Copy to pattern B on Octave 2");
    EXPECT_EQ(items[14], "Copy to pattern C on Octave 3");
    EXPECT_EQ(items[25], "Copy to pattern B on Octave 3");
    EXPECT_TRUE(contextMenu(kLowerBank, 0).empty());
    EXPECT_TRUE(contextMenu(kUpperBank, 0).empty());
}

// Copy on one key, paste on another, across the banks: the pasted pattern
// is the instrument's copy, so the edit history names it like any copy.
TEST_F(PatternControls, CopyAndPasteBetweenAnyTwoKeys) {
    selectFromInstrument(0);
    seq().randomizePattern(2);
    contextMenu(307, 26);     // "Copy pattern D 2"
    selectFromInstrument(12); // bank "Octave 3" on show
    const std::vector<std::string> items = contextMenu(314, -1);
    ASSERT_EQ(items.size(), 28u);
    EXPECT_EQ(items[27], "Paste pattern D 2");
    contextMenu(314, 27); // paste over A 3 (pattern 21)
    EXPECT_TRUE(sameSteps(seq().pattern(21), seq().pattern(2)));
    EXPECT_FALSE(isCleared(seq().pattern(21)));
    EXPECT_EQ(plugin.takeCommandNote().kind, editor_command::kCopyPattern);
}

TEST_F(PatternControls, ClearFromEWithOctav3LitClearsPattern16) {
    selectFromInstrument(12);
    seq().randomizePattern(16);
    seq().randomizePattern(4);
    ASSERT_FALSE(isCleared(seq().pattern(16)));
    contextMenu(309, 0);
    EXPECT_TRUE(isCleared(seq().pattern(16)));
    EXPECT_FALSE(isCleared(seq().pattern(4)));
    // The grid goes on showing the current pattern (12), not the cleared one.
    plugin.idleCallback();
    EXPECT_EQ(shownGrid(), seq().patternToGrid());
}

TEST_F(PatternControls, RandomizeFromTheMenuRefreshesTheGridOfTheCurrentPattern) {
    selectFromInstrument(3);
    contextMenu(308, 1); // "D#" in bank 0: pattern 3, the one on show
    EXPECT_FALSE(isCleared(seq().pattern(3)));
    plugin.idleCallback(); // the new grid comes back as a record
    EXPECT_EQ(shownGrid(), PatternSequencer::patternToGrid(seq().pattern(3)));
}

TEST_F(PatternControls, CopyOntoThePatternOnShowRefreshesTheGrid) {
    selectFromInstrument(0);
    seq().randomizePattern(1);
    edits.clear();
    contextMenu(306, 2); // copy C# (pattern 1) to pattern C on Octave 2 (pattern 0, on show)
    EXPECT_TRUE(sameSteps(seq().pattern(0), seq().pattern(1)));
    EXPECT_TRUE(edits.empty());
    plugin.idleCallback();
    EXPECT_EQ(shownGrid(), PatternSequencer::patternToGrid(seq().pattern(1)));
    contextMenu(306, 25); // to pattern 23
    EXPECT_TRUE(sameSteps(seq().pattern(23), seq().pattern(1)));
}

// The editor's commands arrive as bytes; anything malformed is refused.
TEST_F(PatternControls, MalformedPatternCommandsAreRefused) {
    seq().randomizePattern(0);
    const Pattern before = seq().pattern(0);
    const auto bytes = editor_command::encode({0, 0});
    const auto outOfRange = editor_command::encode({24, 0});
    const auto badTarget = editor_command::encode({0, -1});
    EXPECT_FALSE(plugin.editorMessageCallback(editor_command::kClearPattern, 7, bytes.data()));
    EXPECT_FALSE(plugin.editorMessageCallback(editor_command::kClearPattern, 8, nullptr));
    EXPECT_FALSE(plugin.editorMessageCallback(editor_command::kClearPattern, 8, outOfRange.data()));
    EXPECT_FALSE(plugin.editorMessageCallback(editor_command::kCopyPattern, 8, badTarget.data()));
    EXPECT_FALSE(plugin.editorMessageCallback(99, 8, bytes.data()));
    EXPECT_TRUE(sameSteps(seq().pattern(0), before));
    EXPECT_TRUE(plugin.editorMessageCallback(editor_command::kClearPattern, 8, bytes.data()));
    EXPECT_TRUE(isCleared(seq().pattern(0)));
}

TEST_F(PatternControls, DismissingTheMenuChangesNothing) {
    seq().randomizePattern(0);
    const GridCells before = seq().patternToGrid();
    contextMenu(305, -1);
    EXPECT_EQ(seq().patternToGrid(), before);
    EXPECT_TRUE(edits.empty());
}

TEST_F(PatternControls, PatternClearIsMomentary) {
    seq().randomizePattern(0);
    pressAt(400, 190);
    EXPECT_EQ(edits, (std::vector<Edit>{{335, 1.0}, {335, 0.0}}));
    EXPECT_TRUE(isCleared(seq().pattern(0)));
    EXPECT_EQ(param(335), 0.0);
}

TEST_F(PatternControls, SyncButtonsFormARadioGroup) {
    click(322); // Key Sync
    EXPECT_EQ(edits, (std::vector<Edit>{{330, 1.0}, {330, 0.0}, {331, 0.0}, {330, 1.0}}));
    EXPECT_EQ(seq().syncMode, SyncMode::KeySync);
    for (int t : {319, 321, 323, 324})
        EXPECT_EQ(valueOf(t), 0.0);
    EXPECT_EQ(valueOf(322), 1.0);
    edits.clear();
    click(322); // the lit one stays lit and its mode is applied again
    EXPECT_EQ(edits, (std::vector<Edit>{{330, 0.0}, {330, 1.0}}));
    EXPECT_EQ(valueOf(322), 1.0);
    click(319);
    EXPECT_EQ(seq().syncMode, SyncMode::Stop);
    EXPECT_EQ(valueOf(322), 0.0);
    EXPECT_EQ(param(330), 0.0);
}

TEST_F(PatternControls, WaveformSwitchAndKnobsEditTheirParameters) {
    click(320);
    EXPECT_EQ(param(320), 1.0);
    click(320);
    EXPECT_EQ(param(320), 0.0);
    // "Loop size": 24 frames over 1..24; a wheel notch up from 1 is 0.01 of the range.
    editor->onMouseWheel(711, 240, IMouseMod{}, 10.0);
    EXPECT_EQ(param(333), 3.0); // 1 + 0.1 x 23 = 3.3, stepped to 3
    EXPECT_EQ(seq().tempo, 120.0);
    editor->onMouseDoubleClick(120, 220, IMouseMod{true, false, false, false, false});
    editor->onMouseUp(120, 220, IMouseMod{true, false, false, false, false});
    EXPECT_EQ(param(326), 120.0); // "Tempo" back to its default
}

} // namespace
