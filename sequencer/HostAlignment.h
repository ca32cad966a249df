#pragma once

#include <cstdint>

#include "PatternSequencer.h"
#include "Relaxed.h"

// Keeps the step clock on the host's bar in the host-synchronised mode:
// realigns on request and whenever the host position jumps.
class HostAlignment {
public:
    // Frame i of a block whose host position is hostPosition (>= 0, transport running).
    void align(PatternSequencer& seq, int frame, double hostPosition, double hostTempo,
               double sampleRate);
    // End of every block: the position the next block should report.
    void expectNext(double hostPosition, int frameCount);

    Relaxed<bool> hostResyncRequest{false}; // set by the mode switch on the editor side
    int64_t expectedHostPosition = 0;       // 0: nothing expected
};
