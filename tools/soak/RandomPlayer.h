#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "SyncMode.h"

class Corvane;

// A seeded stand-in for a restless user, a MIDI keyboard and a host: before
// each block it moves every sound parameter (a random walk with occasional
// jumps), edits grid cells, now and then selects patterns and banks, clears,
// randomises and copies patterns, changes the loop size and the sync mode,
// plays notes at random frames of the block, and advances the host's
// transport. Everything goes through the paths the editor, the context menu,
// the MIDI input and the host use. The same seed gives the same run.
class RandomPlayer {
public:
    struct Counts {
        int64_t parameterEdits = 0;
        int64_t gridEdits = 0;
        int64_t notesOn = 0;
        int64_t notesOff = 0;
        int64_t patternOperations = 0; // selections, banks, clear, randomise, copy, loop size
        int64_t modeSwitches = 0;
        std::array<int64_t, 5> blocksInMode{}; // by SyncMode value
    };

    RandomPlayer(Corvane& plugin, uint32_t seed);

    // Everything that happens between the previous block and one of frameCount frames.
    void beforeBlock(int frameCount);
    const Counts& counts() const { return counts_; }

private:
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return unit() < p; }

    void moveSoundParameters();
    void editGrid();
    void patternOperations();
    void switchMode();
    void playNotes(int frameCount);
    void advanceHost(int frameCount);
    void press(int index); // a switch turned on and off again, as a momentary button

    Corvane& plugin_;
    std::mt19937 rng_;
    std::array<double, 10> knobs_{}; // normalised positions of the sound parameters
    std::array<bool, 128> held_{};
    double hostPosition_ = 0.0;
    double hostTempo_ = 120.0;
    bool hostRunning_ = true;
    Counts counts_;
};
