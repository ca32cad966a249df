#pragma once

#include <cmath>

// Rounds to the nearest whole number with halves going up: floor(x) + 1 when
// the fraction is 0.5 or more. Used for every frame count in the program.
inline double roundHalfUp(double x) {
    const double f = std::floor(x);
    return (x - f >= 0.5) ? f + 1.0 : f;
}
