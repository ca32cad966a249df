/*
 * Edits the stored patterns, translates between steps and grid cells, and changes the selection.
 * Grid edits land in whichever pattern currentPattern names at that moment. applyGridCell and
 * patternToGrid are inverse mappings, so a change to the row layout must reach both.
 */
#include "PatternSequencer.h"

#include "Rounding.h"

// A cleared pattern is not silent: all 16 gates are on at key 0. Its step count and gate length
// stay as they were.
void PatternSequencer::clearPattern(int p) {
    if (!validPattern(p)) return;
    for (Step& s : pattern(p).steps) {
        s.key = 0;
        s.octave = 0;
        s.accent = false;
        s.slide = false;
        s.gate = true;
    }
}

void PatternSequencer::randomizePattern(int p) {
    if (!validPattern(p)) return;
    // Five draws per step, in field order; each draw is scaled, then rounded half up.
    auto draw = [this](double scale, double add) {
        // Rounding makes the end values half as likely as the inner ones: a scale of 12 gives
        // 0..12, with 0 and 12 each covering only half a unit.
        return static_cast<int>(roundHalfUp(random_.nextUnit() * scale + add));
    };
    for (Step& s : pattern(p).steps) {
        s.key = draw(12.0, 0.0);
        s.octave = draw(2.0, -1.0);
        s.accent = draw(1.0, 0.0) == 1;
        // Only scaled draws from 3.5 up to 4.5 round to 4, about one step in five.
        s.slide = draw(5.0, 0.0) == 4;
        // Scaled draws below 8.5 of 11 pass, so roughly 77 % of the steps sound.
        s.gate = draw(11.0, 0.0) < 9;
    }
}

void PatternSequencer::copyPattern(int from, int to) {
    if (!validPattern(from) || !validPattern(to)) return;
    pattern(to) = pattern(from);
}

void PatternSequencer::applyGridCell(int c, double value) {
    if (c < 0 || c >= grid::kCells) return;
    // Cell 35 is row 2, column 3: switched on, it gives step 3 key 10.
    const int row = c / grid::kColumns;
    const bool on = value == 1.0;
    Step& s = current().steps[static_cast<size_t>(c % grid::kColumns)];
    if (row < grid::kKeyRows) {
        if (on) s.key = 12 - row; // a key cell switched off leaves the key
    } else if (row == grid::kOctaveUpRow) {
        // Both octave rows share one field: switching one on replaces the other, and switching
        // either off gives octave 0.
        s.octave = on ? 1 : 0;
    } else if (row == grid::kOctaveDownRow) {
        s.octave = on ? -1 : 0;
    } else if (row == grid::kAccentRow) {
        s.accent = on;
    } else if (row == grid::kSlideRow) {
        s.slide = on;
    } else {
        s.gate = on;
    }
}

GridCells PatternSequencer::patternToGrid() const {
    return patternToGrid(current());
}

GridCells PatternSequencer::patternToGrid(const Pattern& pattern) {
    GridCells cells{};
    for (int col = 0; col < grid::kColumns; ++col) {
        const Step& s = pattern.steps[static_cast<size_t>(col)];
        const int key = s.key;
        // A key outside 0..12 lights no key cell; key 13 would give row -1 and index outside the
        // array.
        if (key >= 0 && key <= 12)
            cells[static_cast<size_t>((12 - key) * grid::kColumns + col)] = true;
        const int octave = s.octave;
        auto cell = [&](int row) -> bool& {
            return cells[static_cast<size_t>(row * grid::kColumns + col)];
        };
        cell(grid::kOctaveUpRow) = octave == 1;
        cell(grid::kOctaveDownRow) = octave == -1;
        cell(grid::kAccentRow) = s.accent;
        cell(grid::kSlideRow) = s.slide;
        cell(grid::kGateRow) = s.gate;
    }
    return cells;
}

void PatternSequencer::selectPatternKey(int k) {
    if (k < 0 || k >= kBankSize) return;
    // Key 5 selects pattern 5 in the lower bank and 17 in the upper.
    currentPattern = k + kBankSize * octaveBank;
}

void PatternSequencer::selectLowerBank() {
    octaveBank = 0;
    // The key survives the move: pattern 17 becomes 5.
    moveIntoBank(currentPattern, 0);
}

void PatternSequencer::selectUpperBank() {
    octaveBank = 1;
    moveIntoBank(currentPattern, 1);
}
