#include "CorvaneEditorFixture.h"

namespace {

using GridControls = CorvaneEditor;

constexpr int kUp = 13, kDown = 14, kAccent = 15, kGate = 17;

int litLamp(const CorvaneEditor& t) {
    int lit = -1, count = 0;
    for (int i = 0; i < 16; ++i)
        if (t.valueOf(289 + i) == 1.0) {
            lit = 289 + i;
            ++count;
        }
    return count == 1 ? lit : -count;
}

TEST_F(GridControls, StepRecordLightsTheLampOfTheStepNowSounding) {
    const std::pair<int32_t, int> cases[] = {{0, 304}, {1, 289}, {2, 290}, {15, 303}, {0, 304}};
    for (const auto& [step, lamp] : cases) {
        sendValue(289, step);
        EXPECT_EQ(litLamp(*this), lamp) << "step " << step;
        EXPECT_EQ(param(lamp - 289), 1.0);
    }
}

// The lamps are display only: their parameters follow what is shown, and
// nothing goes back to the instrument.
TEST_F(GridControls, StepRecordMovesTheLitLampWithoutAnEdit) {
    sendValue(289, 3);
    sendValue(289, 4);
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(litLamp(*this), 292);
    EXPECT_EQ(param(2), 0.0);
    EXPECT_EQ(param(3), 1.0);
}

// The step record comes every idle tick, also while nothing moves: a record
// that changes nothing edits nothing and leaves nothing to redraw.
TEST_F(GridControls, RepeatedStepRecordRedrawsNothing) {
    sendValue(289, 6);
    editor->draw();
    ASSERT_FALSE(editor->isDirty());
    edits.clear();
    for (int tick = 0; tick < 3; ++tick)
        sendValue(289, 6);
    EXPECT_TRUE(edits.empty());
    EXPECT_FALSE(editor->isDirty());
    EXPECT_EQ(litLamp(*this), 294);
    sendValue(289, 7);
    EXPECT_TRUE(editor->isDirty());
}

TEST_F(GridControls, ShortOrForeignStepRecordsAndDisabledLamps) {
    sendValue(289, 5);
    const ValueRecord r = makeValueRecord(289, 5);
    editor->deliverControlMessage(289, 0, 15, r.data()); // too short: counts as 0
    EXPECT_EQ(litLamp(*this), 304);
    sendValue(289, 5);
    editor->deliverControlMessage(289, 1, 16, r.data()); // message id 1: ignored
    EXPECT_EQ(litLamp(*this), 293);
    withTag(289)->setDisabled(true);
    sendValue(289, 9);
    EXPECT_EQ(litLamp(*this), 293);
    // Out-of-range steps stay on the lamps and touch nothing else.
    withTag(289)->setDisabled(false);
    edits.clear();
    sendValue(289, 17);
    EXPECT_EQ(litLamp(*this), 289);
    for (const Edit& e : edits)
        EXPECT_LT(e.param, 16);
}

TEST_F(GridControls, ClicksOnLampsDoNothing) {
    click(295);
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(valueOf(295), 0.0);
}

// A grid record shows what the instrument has: cells and the parameters they
// mirror follow, and nothing goes back to the instrument as an edit.
TEST_F(GridControls, GridRecordIsShownWithoutEditingThePattern) {
    const Pattern before = seq().current();
    GridCells cells = seq().patternToGrid();
    cells[size_t(cell(kDown, 5))] = true;
    cells[size_t(cell(kAccent, 2))] = true;
    cells[size_t(cell(kGate, 9))] = false;
    edits.clear();
    sendGrid(cells);
    EXPECT_EQ(shownGrid(), cells);
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(param(16 + cell(kDown, 5)), 1.0);
    EXPECT_EQ(param(16 + cell(kGate, 9)), 0.0);
    EXPECT_TRUE(sameSteps(seq().current(), before));
}

// The grid channel is full while the pattern changes twice (two pattern keys
// in consecutive blocks, the editor idle): the editor later shows grids of
// patterns that are no longer current. Showing them must leave every pattern
// as it was.
TEST_F(GridControls, StaleGridsNeverWriteIntoTheCurrentPattern) {
    for (int p = 0; p < PatternSequencer::kPatterns; ++p)
        seq().randomizePattern(p);
    std::vector<Pattern> before;
    for (int p = 0; p < PatternSequencer::kPatterns; ++p)
        before.push_back(seq().pattern(p));
    plugin.setSampleRate(44100.0);
    plugin.resetCallback();
    std::vector<double> left(64), right(64);
    double* out[2] = {left.data(), right.data()};
    for (int key : {53, 57, 62, 65}) { // patterns 5, 9, 14, 17 in consecutive blocks
        plugin.midiCallback(MidiMessage{0, 0x90, static_cast<uint8_t>(key), 100});
        plugin.blockCallback(nullptr, out, 64);
    }
    for (int i = 0; i < 4; ++i) {
        plugin.blockCallback(nullptr, out, 64);
        plugin.idleCallback();
    }
    for (int p = 0; p < PatternSequencer::kPatterns; ++p)
        EXPECT_TRUE(sameSteps(seq().pattern(p), before[size_t(p)])) << "pattern " << p;
}

TEST_F(GridControls, AGridRecordEqualToWhatIsShownSendsNothing) {
    sendGrid(seq().patternToGrid());
    edits.clear();
    sendGrid(seq().patternToGrid());
    EXPECT_TRUE(edits.empty());
}

TEST_F(GridControls, ShortGridRecordsTurnEveryCellOffAndOtherIdsAreIgnored) {
    sendGrid(seq().patternToGrid());
    const Pattern before = seq().current();
    const GridRecord r = makeGridRecord(1, seq().patternToGrid());
    editor->deliverControlMessage(1, 7, 300, r.data());
    EXPECT_EQ(shownGrid(), seq().patternToGrid());
    editor->deliverControlMessage(1, 0, 299, r.data());
    EXPECT_EQ(shownGrid(), GridCells{});
    EXPECT_TRUE(sameSteps(seq().current(), before));
}

TEST_F(GridControls, OctaveClicksKeepAtMostOneOctaveLitPerColumn) {
    const int up = cell(kUp, 3) + 1, down = cell(kDown, 3) + 1; // tags
    click(down);
    EXPECT_EQ(seq().current().steps[3].octave, -1);
    edits.clear();
    click(up);
    EXPECT_EQ(valueOf(up), 1.0);
    EXPECT_EQ(valueOf(down), 0.0);
    EXPECT_EQ(seq().current().steps[3].octave, 1);
    EXPECT_EQ(edits, (std::vector<Edit>{{down + 15, 0.0}, {up + 15, 1.0}}));
    edits.clear();
    click(up); // the lit one: both dark, octave 0, the octave-down cell heard first
    EXPECT_EQ(valueOf(up), 0.0);
    EXPECT_EQ(valueOf(down), 0.0);
    EXPECT_EQ(seq().current().steps[3].octave, 0);
    EXPECT_EQ(edits, (std::vector<Edit>{{down + 15, 0.0}, {up + 15, 0.0}}));
    edits.clear();
    click(down); // from both dark: the up cell is notified even though it stays dark
    EXPECT_EQ(seq().current().steps[3].octave, -1);
    EXPECT_EQ(edits, (std::vector<Edit>{{up + 15, 0.0}, {down + 15, 1.0}}));
}

TEST_F(GridControls, KeyClicksMoveTheColumnsKeyAndALitKeySendsNothing) {
    sendGrid(seq().patternToGrid()); // cleared pattern: key 0 (row 12) lit in every column
    const int lit = cell(12, 7) + 1;
    const int dark = cell(4, 7) + 1;
    edits.clear();
    click(lit);
    EXPECT_TRUE(edits.empty());
    click(dark);
    EXPECT_EQ(edits, (std::vector<Edit>{{dark + 15, 1.0}, {lit + 15, 0.0}}));
    EXPECT_EQ(seq().current().steps[7].key, 8);
    for (int r = 0; r < 13; ++r)
        EXPECT_EQ(valueOf(cell(r, 7) + 1), r == 4 ? 1.0 : 0.0);
    EXPECT_EQ(seq().current().steps[6].key, 0); // other columns untouched
}

TEST_F(GridControls, DarkKeyColumnOfTheDefaultsLightsOnlyTheClickedCell) {
    // Before any grid record the key rows are dark: one change only.
    click(cell(0, 0) + 1);
    EXPECT_EQ(edits, (std::vector<Edit>{{16, 1.0}}));
    EXPECT_EQ(seq().current().steps[0].key, 12);
}

TEST_F(GridControls, DoubleClickOnAccentToggleRowsTogglesTwice) {
    const int accent = cell(kAccent, 9) + 1;
    doubleClick(accent);
    EXPECT_EQ(valueOf(accent), 0.0);
    EXPECT_EQ(edits, (std::vector<Edit>{{accent + 15, 1.0}, {accent + 15, 0.0}}));
    EXPECT_FALSE(seq().current().steps[9].accent);
    const int gate = cell(kGate, 9) + 1;
    click(gate);
    EXPECT_FALSE(seq().current().steps[9].gate);
    click(gate);
    EXPECT_TRUE(seq().current().steps[9].gate);
}

TEST_F(GridControls, APatternRandomizeReachesTheGridThroughTheIdleCallback) {
    sendGrid(seq().patternToGrid());
    edits.clear();
    pressAt(400, 240); // "Pattern randomize" has no tag
    EXPECT_EQ(edits, (std::vector<Edit>{{336, 1.0}, {336, 0.0}}));
    const GridCells randomized = seq().patternToGrid();
    EXPECT_NE(randomized, shownGrid());
    plugin.idleCallback();
    EXPECT_EQ(shownGrid(), randomized);
}

} // namespace
