#pragma once

#include <cmath>

// The coefficient of a one-pole recursion that covers 1/e of the way to its
// target in `samples` samples (a time constant of time x rate). The callers
// keep their own order of multiplying time, rate and 0.001 (ms), as each
// rounds it its own way.
inline double onePoleCoefficient(double samples) {
    return std::exp(-1.0 / samples);
}
