#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "BlockAdapter.h"
#include "SpscRing.h"

class Corvane;

// For measurements: the steps the instrument's clock played, each with the
// transport frame it fell on, written to the standard error stream as
// "Corvane: step S at transport frame F" ("... at no transport frame" outside
// a rolling transport). The frame is the instrument's own: the transport
// frame of the block the step was played in, plus the step's frame within it.
//
// Threads: streamReset() and blockRendered() on the audio thread (or with the
// stream closed), print() on the user-interface thread.
class StepTrace final : public BlockObserver {
public:
    static constexpr std::size_t kCapacity = 1024;

    explicit StepTrace(const Corvane& plugin) : plugin_(plugin) {}

    void streamReset() override { seen_ = 0; }
    void blockRendered() override;

    // Writes the steps played since the last call, and how many did not fit.
    void print(std::FILE* out);

private:
    struct Step {
        int32_t step = 0;
        int64_t transportFrame = -1; // -1: no rolling transport
    };

    const Corvane& plugin_;
    uint64_t seen_ = 0; // steps of the plug-in's log already taken
    SpscRing<Step, kCapacity> steps_;
    std::atomic<uint64_t> lost_{0};
    uint64_t lostPrinted_ = 0;
};
