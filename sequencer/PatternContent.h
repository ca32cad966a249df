#pragma once

#include <cstdint>

#include "PatternSequencer.h"

// Which patterns hold something of the musician's: a pattern differs from a
// cleared one (sixteen plain C steps, gate on, no accent, slide or octave).
// A cleared pattern still plays, but it is what every pattern starts as, so
// the pattern keys mark only the others.
namespace pattern_content {

inline bool isCleared(const Pattern& pattern) {
    for (const Step& s : pattern.steps)
        if (s.key != 0 || s.octave != 0 || s.accent || s.slide || !s.gate) return false;
    return true;
}

// Bit p is set when pattern p (0..23) is not cleared.
inline int32_t mask(const PatternSequencer& sequencer) {
    int32_t bits = 0;
    for (int p = 0; p < PatternSequencer::kPatterns; ++p)
        if (!isCleared(sequencer.pattern(p))) bits |= int32_t{1} << p;
    return bits;
}

} // namespace pattern_content
