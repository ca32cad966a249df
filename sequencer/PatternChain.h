#pragma once

#include <cstdint>

#include "PatternSequencer.h"
#include "Relaxed.h"

// Chains patterns 0..loopSize-1 in the internal mode: each pass through
// step 0 moves to the next pattern of the chain.
class PatternChain {
public:
    // Called once per frame before the clock.
    void advance(PatternSequencer& seq) {
        const int32_t size = loopSize;
        if (size <= 1) return;
        if (seq.stepIndex != 0)
            chainLatch = false;
        else if (!chainLatch)
            startNextPass(seq, size);
    }

    Relaxed<int32_t> loopSize{1}; // written by the editor
    int32_t chainPosition = 0;
    bool chainLatch = false; // already advanced during this pass through step 0

private:
    void startNextPass(PatternSequencer& seq, int32_t size);
};
