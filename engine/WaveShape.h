#pragma once

#include <cstdint>

// Single-cycle prototypes of the band-limited tables. Codes outside 2..6 (0 and 1
// included) give a sine.
enum class WaveShape : int32_t {
    Sine = 0,
    Triangle = 2,
    Pulse = 3,
    SkewedSaw = 4,
    ShapedSquare = 5,
    Saw = 6,
};

// Inputs of the shapes that have any: width for Pulse and SkewedSaw; drive, offset
// and phase shift (degrees) for ShapedSquare.
struct ShapeSettings {
    double width = 0.5;
    double drive = 1.0;
    double offset = 0.0;
    double phaseShift = 0.0;
};

namespace waveshape {

constexpr int kLength = 2048;

// Writes kLength samples of one cycle of the shape with the given code into out.
void writePrototype(int32_t code, const ShapeSettings& settings, double* out);

// A ramp pushed through tanh: one edge rounded by the curve, one hard edge, then
// rotated by the phase shift.
void writeShapedSquare(const ShapeSettings& settings, double* out);

} // namespace waveshape
