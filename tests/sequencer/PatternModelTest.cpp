/*
 * Pins down the data side of the pattern sequencer: how 16 steps map to a grid of 288 on/off cells
 * and back, how the current pattern moves between two banks of 12, and how patterns are
 * randomised, copied and cleared. Grid edits go through applyGridCell() into the current pattern,
 * and patternToGrid() reads that pattern back. The random tests depend on the order of the draws,
 * since the generator's state carries over from one call to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PatternRandom.h"
#include "PatternSequencer.h"
#include "Rounding.h"

namespace {

// A store as the instrument starts it: every pattern cleared.
struct ClearedStore : ::testing::Test {
    ClearedStore() {
        for (int p = 0; p < PatternSequencer::kPatterns; ++p)
            seq.clearPattern(p);
    }
    PatternSequencer seq;
};

// Cells run row by row, 16 columns to a row. Row 0 is key 12 and row 12 is key 0; rows 13 and 14
// are octave up and down; rows 15, 16 and 17 are accent, slide and gate. Cell (17, 15) is 287, the
// last one.
int cell(int row, int col) {
    return row * 16 + col;
}

TEST(Rounding, HalvesGoUp) {
    EXPECT_EQ(roundHalfUp(2.5), 3.0);
    EXPECT_EQ(roundHalfUp(2.4999), 2.0);
    // Halves go towards plus infinity, not away from zero: -0.5 gives 0, while -0.51 is nearer to
    // -1.
    EXPECT_EQ(roundHalfUp(-0.5), 0.0);
    EXPECT_EQ(roundHalfUp(-0.51), -1.0);
    EXPECT_EQ(roundHalfUp(5512.5), 5513.0);
}

// These are the first ten values of rand() in the Microsoft C runtime with seed 1, which a
// default-constructed generator has to reproduce.
TEST(PatternRandom, FollowsTheRuntimeLibrarySequenceFromStateOne) {
    PatternRandom r;
    const int first[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int expected : first)
        EXPECT_EQ(r.next(), expected);
}

TEST_F(ClearedStore, ClearedPatternsShowKeyZeroAndGateRows) {
    const GridCells g = seq.patternToGrid();
    for (int c = 0; c < 288; ++c)
        EXPECT_EQ(g[static_cast<size_t>(c)], (c >= 192 && c < 208) || c >= 272) << c;
}

TEST_F(ClearedStore, GridRoundTripForEveryRowKind) {
    // Each column gets a different key; properties spread over the columns.
    for (int col = 0; col < 16; ++col) {
        // Key k is switched on in row 12 - k; columns 13 to 15 come round to keys 0 to 2 again.
        const int key = col % 13;
        seq.applyGridCell(cell(12 - key, col), 1.0);
        if (col % 3 == 1) seq.applyGridCell(cell(13, col), 1.0);
        if (col % 3 == 2) seq.applyGridCell(cell(14, col), 1.0);
        seq.applyGridCell(cell(15, col), col % 2 == 0 ? 1.0 : 0.0);
        seq.applyGridCell(cell(16, col), col % 4 == 0 ? 1.0 : 0.0);
        // Cleared steps have their gate on, so columns 0, 5, 10 and 15 need a written 0 to differ.
        seq.applyGridCell(cell(17, col), col % 5 == 0 ? 0.0 : 1.0);
    }
    const GridCells g = seq.patternToGrid();
    // Offs before ons, as the editor applies a grid: both octave rows write one field.
    PatternSequencer copy;
    // Taken in plain cell order, column 1 would get octave 1 from row 13 and lose it again to the
    // off cell in row 14.
    for (int c = 0; c < 288; ++c)
        if (!g[static_cast<size_t>(c)]) copy.applyGridCell(c, 0.0);
    for (int c = 0; c < 288; ++c)
        if (g[static_cast<size_t>(c)]) copy.applyGridCell(c, 1.0);
    for (int col = 0; col < 16; ++col) {
        const Step& s = seq.current().steps[static_cast<size_t>(col)];
        const Step& t = copy.current().steps[static_cast<size_t>(col)];
        EXPECT_EQ(s.key, col % 13);
        EXPECT_EQ(s.octave, col % 3 == 1 ? 1 : (col % 3 == 2 ? -1 : 0));
        EXPECT_EQ(t.key, s.key);
        EXPECT_EQ(t.octave, s.octave);
        EXPECT_EQ(t.accent, s.accent);
        EXPECT_EQ(t.slide, s.slide);
        EXPECT_EQ(t.gate, s.gate);
        int keysOn = 0;
        for (int row = 0; row < 13; ++row)
            keysOn += g[static_cast<size_t>(cell(row, col))];
        EXPECT_EQ(keysOn, 1) << col;
        // Octave 0 shows neither octave row.
        if (s.octave == 0) {
            EXPECT_FALSE(g[static_cast<size_t>(cell(13, col))]);
            EXPECT_FALSE(g[static_cast<size_t>(cell(14, col))]);
        }
    }
}

TEST_F(ClearedStore, KeyCellOffLeavesTheKeyAndOnlyExactOneCounts) {
    seq.applyGridCell(cell(0, 5), 1.0);
    EXPECT_EQ(seq.current().steps[5].key, 12);
    seq.applyGridCell(cell(0, 5), 0.0);
    EXPECT_EQ(seq.current().steps[5].key, 12);
    // Row 3 would mean key 9, but 0.999 counts as off, and an off key cell changes nothing. A gate
    // cell does act on off, so 0.5 below clears a gate that was set.
    seq.applyGridCell(cell(3, 5), 0.999);
    EXPECT_EQ(seq.current().steps[5].key, 12);
    seq.applyGridCell(cell(17, 5), 0.5);
    EXPECT_FALSE(seq.current().steps[5].gate);
}

TEST_F(ClearedStore, OctaveCellsShareOneField) {
    seq.applyGridCell(cell(14, 5), 1.0);
    EXPECT_EQ(seq.current().steps[5].octave, -1);
    seq.applyGridCell(cell(13, 5), 0.0); // switching off the up cell writes 0
    EXPECT_EQ(seq.current().steps[5].octave, 0);
    seq.applyGridCell(cell(13, 5), 1.0);
    EXPECT_EQ(seq.current().steps[5].octave, 1);
}

TEST_F(ClearedStore, SelectionAcrossBanks) {
    seq.selectUpperBank();
    EXPECT_EQ(seq.currentPattern, 12);
    seq.selectPatternKey(3);
    EXPECT_EQ(seq.currentPattern, 15);
    seq.selectLowerBank();
    EXPECT_EQ(seq.currentPattern, 3);
    EXPECT_EQ(seq.octaveBank, 0);
    seq.selectLowerBank();
    EXPECT_EQ(seq.currentPattern, 3);
    seq.currentPattern = 14; // as a MIDI selection would, bank untouched
    // Pattern 14 already lies in the upper bank, 12 to 23, so it stays; adding 12 regardless would
    // give 26.
    seq.selectUpperBank();
    EXPECT_EQ(seq.currentPattern, 14);
    seq.currentPattern = 2;
    seq.octaveBank = 0;
    seq.selectLowerBank();
    EXPECT_EQ(seq.currentPattern, 2);
}

// The audio thread may store a new pattern (a chain step, a MIDI selection)
// while the editor switches banks. This word plays the audio thread: every
// read is followed by such a store, so an operation that reads twice sees two
// different patterns.
struct WordChangedAfterEachRead {
    std::vector<int32_t> values;
    size_t reads = 0;
    std::vector<int32_t> stored;
    // Reads past the end repeat the last value. The list must not be empty, as size() - 1 would
    // then wrap round.
    int32_t load() { return values[std::min(reads++, values.size() - 1)]; }
    WordChangedAfterEachRead& operator=(int32_t v) {
        stored.push_back(v);
        return *this;
    }
};

TEST(BankSwitch, ReadsThePatternOnceAndStaysInTheStore) {
    struct Case {
        std::vector<int32_t> audioStores; // what each successive read sees
        int32_t bank;
        int32_t expected;
    };
    const Case cases[] = {
        {{12, 5}, 0, 0},  // read twice, this gave 5 - 12 = -7
        {{3, 20}, 1, 15}, // read twice, this gave 20 + 12 = 32
        {{23, 0}, 0, 11},
        {{0, 23}, 1, 12},
    };
    for (const Case& c : cases) {
        WordChangedAfterEachRead word;
        word.values = c.audioStores;
        PatternSequencer::moveIntoBank(word, c.bank);
        // With a single read the result comes from the first value alone: 23 - 12 = 11 in the
        // third case, whatever is stored afterwards.
        EXPECT_EQ(word.reads, 1u);
        ASSERT_EQ(word.stored.size(), 1u);
        EXPECT_EQ(word.stored[0], c.expected);
    }
    // The range runs past both ends of the store, because such numbers must also land in the
    // bank's 12 patterns: 12 to 23 for bank 1.
    for (int32_t p = -40; p < 60; ++p) {
        for (int32_t bank : {0, 1}) {
            const int32_t moved = PatternSequencer::inBank(p, bank);
            EXPECT_GE(moved, 12 * bank) << p;
            EXPECT_LT(moved, 12 * bank + 12) << p;
        }
        EXPECT_TRUE(PatternSequencer::validPattern(PatternSequencer::wrapPattern(p))) << p;
    }
}

TEST_F(ClearedStore, GridEditsGoToTheCurrentPatternOnly) {
    seq.selectPatternKey(4);
    seq.applyGridCell(cell(15, 0), 1.0);
    EXPECT_TRUE(seq.pattern(4).steps[0].accent);
    EXPECT_FALSE(seq.pattern(0).steps[0].accent);
}

TEST_F(ClearedStore, RandomizeDrawsFiveValuesPerStepInFieldOrder) {
    struct Expected {
        int key, octave;
        bool accent, slide, gate;
    };
    // Worked out by hand from the generator (41, 18467, 6334, 26500, 19169, ...)
    // through the second congruential step and the per-field scaling.
    const Expected first[] = {{3, 0, true, false, true},  {4, 0, true, false, true},
                              {5, -1, false, true, true}, {5, 0, true, false, true},
                              {9, 1, true, false, true},  {0, 1, false, true, false}};
    seq.randomizePattern(7);
    for (size_t i = 0; i < std::size(first); ++i) {
        const Step& s = seq.pattern(7).steps[i];
        EXPECT_EQ(s.key, first[i].key) << i;
        EXPECT_EQ(s.octave, first[i].octave) << i;
        EXPECT_EQ(s.accent, first[i].accent) << i;
        EXPECT_EQ(s.slide, first[i].slide) << i;
        EXPECT_EQ(s.gate, first[i].gate) << i;
    }

    // A second store randomising in the same order gets the same patterns.
    PatternSequencer again;
    // The match needs a generator in each store: a shared one would already have moved on when
    // this store draws. Pattern 7 has to come first because seq drew it before pattern 8.
    again.randomizePattern(7);
    again.randomizePattern(8);
    seq.randomizePattern(8);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(again.pattern(8).steps[i].key, seq.pattern(8).steps[i].key);
        EXPECT_EQ(again.pattern(8).steps[i].gate, seq.pattern(8).steps[i].gate);
    }
}

TEST_F(ClearedStore, CopyCarriesStepsAndIgnoresBadIndices) {
    seq.randomizePattern(2);
    seq.copyPattern(2, 20);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(seq.pattern(20).steps[i].key, seq.pattern(2).steps[i].key);
    // Patterns run from 0 to 23 and cells from 0 to 287, so these four calls each carry an index
    // out of range and must leave the store alone.
    seq.copyPattern(2, 24);
    seq.copyPattern(-1, 0);
    seq.clearPattern(30);
    seq.applyGridCell(288, 1.0);
    EXPECT_EQ(seq.pattern(0).steps[0].key, 0);
}

} // namespace
