#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "BlockTimes.h"
#include "RandomPlayer.h"

struct SoakSettings {
    double minutes = 60.0; // of audio
    uint32_t seed = 1;
    int sampleRate = 44100;
    int blockFrames = 64; // the standalone host's block size
};

// The first sample that failed a check.
struct SoakFault {
    int64_t block = 0;
    int frame = 0;
    double value = 0.0;
    std::string what; // "not finite", "beyond the output bound", "channels differ"
};

struct SoakResult {
    int64_t blocks = 0;
    double peak = 0.0;
    std::optional<SoakFault> fault; // the run stops at the first fault
    BlockTimes times;               // blockCallback alone, per block, wall-clock time
    BlockTimes cpuTimes; // the same blocks in the thread's CPU time, which leaves out the
                         // time other processes held the core
    RandomPlayer::Counts counts;
    double wallSeconds = 0.0;
};

// Starts the instrument as the standalone host does and renders the given
// length of audio in blocks, with a RandomPlayer acting before every block and
// the editor's idle run every 20 ms of audio. Checks every sample of both
// channels and times every blockCallback.
SoakResult runSoak(const SoakSettings& settings);
