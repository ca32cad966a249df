#pragma once

#include <cstdint>

#include "PatternSequencer.h"
#include "Relaxed.h"

// Chains patterns 0..loopSize-1 in the internal mode: each pass through
// step 0 moves to the next pattern of the chain.
class PatternChain {
public:
    // Called once per frame before the clock.
    void advance(PatternSequencer& seq);

    Relaxed<int32_t> loopSize{1}; // written by the editor
    int32_t chainPosition = 0;
    bool chainLatch = false; // already advanced during this pass through step 0
};
