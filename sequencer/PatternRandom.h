#pragma once

#include <cstdint>

// The C runtime's rand(): a linear congruential generator whose state starts
// at 1 and is never seeded, so every run draws the same sequence.
class PatternRandom {
public:
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }
    // Spreads one draw over [0, 1) with a second congruential step.
    double nextUnit() {
        const uint32_t r = static_cast<uint32_t>(next());
        const uint32_t mixed = r * 1664525u + 1013904223u;
        return static_cast<double>(mixed) / 4294967296.0;
    }

private:
    uint32_t state_ = 1;
};
