#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PatternSequencer.h"

// Writes patterns as a Standard MIDI File (format 0, 480 ticks per quarter
// note, one track), as the sequencer would play them from the start-up base
// note 36: a gated step is a note at the step's start, half a step long; a
// sliding step whose next step sounds is held until one tick after the next
// note starts (a synthesizer that glides on overlapping notes plays it as
// this one does); accented steps have velocity 127, the others 100; steps
// without gate write nothing.
namespace midi_export {

inline constexpr int kTicksPerQuarter = 480;
inline constexpr int kTicksPerStep = kTicksPerQuarter / 4;
inline constexpr int kBaseNote = 36;

// The chain the internal clock plays: `loopSize` patterns 0..loopSize-1 in
// turn, starting with the current pattern when it belongs to the chain.
std::vector<int> chainOrder(int currentPattern, int loopSize);

// The file for `patterns` played one after the other at `tempo` beats per
// minute, in a track named `trackName`.
std::vector<uint8_t> write(const PatternSequencer& sequencer, const std::vector<int>& patterns,
                           double tempo, const std::string& trackName);

// The file for the current pattern (or, with `chain`, the chain of
// `loopSize` patterns) of `sequencer`, named after its first pattern ("C 2").
struct PatternFile {
    std::string name;
    std::vector<uint8_t> bytes;
};
PatternFile exportCurrent(const PatternSequencer& sequencer, int loopSize, bool chain);

} // namespace midi_export
