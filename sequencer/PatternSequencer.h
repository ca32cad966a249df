#pragma once

#include <array>
#include <cstdint>

#include "GridCells.h"
#include "NoteTarget.h"
#include "Pattern.h"
#include "PatternRandom.h"
#include "Relaxed.h"
#include "SyncMode.h"

// The 24 stored patterns, the selection, and the clock state of the step
// sequencer. Fields written on one thread and read on the other are Relaxed
// words; the rest belongs to the audio thread.
class PatternSequencer {
public:
    static constexpr int kPatterns = 24;
    static constexpr int kBankSize = 12;

    PatternSequencer() = default;

    // --- pattern store (user-interface thread) ---
    void clearPattern(int p);
    void randomizePattern(int p);
    void copyPattern(int from, int to);
    // Writes grid cell c (0..287) into the current pattern; on only when value is exactly 1.
    void applyGridCell(int c, double value);
    GridCells patternToGrid() const;
    static GridCells patternToGrid(const Pattern& pattern);

    // --- selection (each called when its switch turns on) ---
    void selectPatternKey(int k);
    void selectLowerBank(); // "Octav 2"
    void selectUpperBank(); // "Octav 3"

    Pattern& pattern(int p) { return patterns_[static_cast<size_t>(p)]; }
    const Pattern& pattern(int p) const { return patterns_[static_cast<size_t>(p)]; }
    // The current pattern; an index outside 0..23 (none is ever stored) wraps
    // into the store instead of reaching past it.
    Pattern& current() { return pattern(wrapPattern(currentPattern)); }
    const Pattern& current() const { return pattern(wrapPattern(currentPattern)); }
    static bool validPattern(int p) { return p >= 0 && p < kPatterns; }
    static constexpr int32_t wrapPattern(int32_t p) {
        return (p % kPatterns + kPatterns) % kPatterns;
    }
    // Pattern p moved into bank 0 (patterns 0..11) or 1 (12..23), keeping its key.
    static constexpr int32_t inBank(int32_t p, int32_t bank) {
        return (p % kBankSize + kBankSize) % kBankSize + kBankSize * (bank != 0 ? 1 : 0);
    }
    // Moves the pattern held in `word` into a bank with a single read: the audio
    // thread may store a new pattern at any moment, and reading twice could
    // mix the two and leave an index outside the store.
    template <class Word> static void moveIntoBank(Word& word, int32_t bank) {
        word = inBank(word.load(), bank);
    }

    Relaxed<int32_t> octaveBank{0};
    Relaxed<int32_t> currentPattern{0};
    Relaxed<bool> gridDirty{true};

    // --- step clock (audio thread) ---
    // One frame of the clock: ends the gate when it runs out, counts down to
    // the next step and plays it on the voice, transposed by baseNote (-1: none).
    // A template so that a final voice class is called directly on this
    // per-frame path; the step itself goes through the NoteTarget interface.
    // Returns whether a step was played on this frame.
    template <class Voice> bool clockFrame(Voice& voice, int baseNote) {
        const bool running = sequencerRunning;
        const int32_t c = gateCountdown - 1;
        gateCountdown = c;
        if (c < 0) {
            gateCountdown = 0;
            voice.endNote();
        } else if (c == 0 || !running) {
            voice.endNote();
        }
        if (!running) return false;
        if (samplesToNextStep > 0) {
            --samplesToNextStep;
            return false;
        }
        playStep(voice, baseNote);
        return true;
    }
    // The countdown has run out: schedule the next step and play this one.
    void playStep(NoteTarget& voice, int baseNote);
    // Frames from one step to the next at the clock's tempo and rate, before the
    // error correction (a sixteenth note). Zero when the tempo is not positive.
    double stepLength() const;
    // The tempo the clock runs on: the host's while it drives the clock, else
    // the instrument's own "Tempo".
    double clockTempo() const { return hostTempo > 0.0 ? hostTempo : static_cast<double>(tempo); }
    // Starts the pattern from step 0; its first step plays on the next clock
    // frame, with no gate pending and no slide carried over.
    void start();
    // Stops the clock where it is.
    void stop() { sequencerRunning = false; }
    // The host rate the step lengths are counted in; rates of 0 or less are ignored.
    void setRate(double hostRate) {
        if (hostRate > 0.0) sequencerRate = hostRate;
    }
    // A MIDI note selecting a pattern in the host and internal modes: keys 48..71.
    void selectPatternFromNote(int key);

    // --- clock state ---
    Relaxed<SyncMode> syncMode{SyncMode::Stop};
    Relaxed<bool> sequencerRunning{false};
    Relaxed<bool> clearNotesRequest{false};
    Relaxed<double> tempo{140.0};
    // The host's tempo while it drives the clock (audio thread); 0: none. Kept
    // apart from "Tempo", so leaving the host's mode returns to the setting.
    double hostTempo = 0.0;
    double sequencerRate = 44100.0;
    int32_t samplesToNextStep = 0;
    int32_t stepIndex = 0;
    double stepTimingError = 0.0;
    int32_t gateCountdown = 0;
    bool slideNext = false;

private:
    std::array<Pattern, kPatterns> patterns_{};
    PatternRandom random_;
};
