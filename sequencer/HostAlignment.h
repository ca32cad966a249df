#pragma once

#include <cstdint>
#include <limits>

#include "PatternSequencer.h"
#include "Relaxed.h"

// Keeps the step clock on the host's grid in the host-synchronised mode.
//
// The host's musical position decides everything: a step sounds on each of
// the host's sixteenth lines, and which step it is comes from the line's
// place in the host's bar. The clock's own countdown is set afresh wherever a
// host report takes effect (every block, and where a host call starts inside
// one), so tempo changes and ramps never move a step off the host's line,
// and a locate or a loop needs no detecting: the next line simply is where the
// host now says it is. A step sounds at once only when the host stands on its
// line.
//
// Threads: everything on the audio thread, but hostResyncRequest, which the
// mode switch sets on the editing thread.
class HostAlignment {
public:
    // How close to a sixteenth line the host counts as on it (rounding of the
    // host's beats), as a fraction of a sixteenth.
    static constexpr double kOnLine = 1e-6;

    // Where the running host stands: `beat` quarter notes from the song's
    // start, in a bar of barLength quarter notes that began at barStart, at
    // `tempo` quarter notes per minute.
    struct Position {
        double tempo = 120.0;
        double beat = 0.0;
        double barStart = 0.0;
        double barLength = 4.0;
    };
    // At a frame where a host report takes effect, for framesInSegment frames
    // until the next report or the block's end: if the host's next sixteenth
    // line falls within the segment, the clock plays that line's step on it;
    // otherwise the clock holds.
    void follow(PatternSequencer& seq, const Position& host, double sampleRate,
                int framesInSegment);
    // The transport stopped: the line it restarts on plays even if it was the
    // last one played.
    void forgetLastLine() { lastLine_ = kNoLine; }

    Relaxed<bool> hostResyncRequest{false}; // set by the mode switch on the editor side

private:
    static constexpr int64_t kNoLine = std::numeric_limits<int64_t>::min();
    int64_t lastLine_ = kNoLine; // the sixteenth line last scheduled, counted from the song's start
};
