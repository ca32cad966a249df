/*
 * Moves the chain on by one pattern, wrapping: with size 4, position 3 goes to 0.
 */
#include "PatternChain.h"

void PatternChain::startNextPass(PatternSequencer& seq, int32_t size) {
    chainLatch = true;
    chainPosition = (chainPosition + 1) % size;
    seq.currentPattern = chainPosition;
    seq.gridDirty = true;
}
