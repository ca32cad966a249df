#pragma once

#include <array>
#include <cstdint>

#include "Relaxed.h"

// One step of a pattern. Fields are written whole by the editor while the
// audio thread's clock reads them.
struct Step {
    Relaxed<int32_t> key{0};    // semitone above the transpose base, 0..12
    Relaxed<int32_t> octave{0}; // -1, 0 or +1
    Relaxed<bool> accent{false};
    Relaxed<bool> slide{false}; // glide into the next step
    Relaxed<bool> gate{false};  // false: a rest
};

struct Pattern {
    static constexpr int kSteps = 16;
    // A gated step that does not slide sounds for this share of its length.
    static constexpr double kGateLength = 0.5;
    std::array<Step, kSteps> steps{};
};
