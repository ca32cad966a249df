#pragma once

// Numbers shared by every block of the engine.
namespace dsp {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// Smallest normal single-precision value. Every recursive section adds it to
// its output so that decaying signals never fall into denormal range.
constexpr double kDenormalGuard = 1.1754943508222875e-38;

// ln(10)/20: a level in dB becomes a gain as exp(dB * kDbToExponent).
constexpr double kDbToExponent = 0.11512925464970228;

} // namespace dsp
