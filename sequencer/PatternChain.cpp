#include "PatternChain.h"

void PatternChain::advance(PatternSequencer& seq) {
    const int32_t size = loopSize;
    if (size <= 1) return;
    if (seq.stepIndex != 0) {
        chainLatch = false;
    } else if (!chainLatch) {
        chainLatch = true;
        chainPosition = (chainPosition + 1) % size;
        seq.currentPattern = chainPosition;
        seq.gridDirty = true;
    }
}
