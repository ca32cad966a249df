#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "RealFft.h"
#include "WaveShape.h"

// One cycle of a waveform (the prototype) and twelve versions of it with fewer and
// fewer harmonics, so that an oscillator can read a version without aliasing for its
// pitch. Level 0 is the prototype as is; level k >= 1 keeps harmonics 1 .. 2^(10-k) - 1
// with the mean removed. Each level is followed by four guard samples repeating its
// first four, so interpolation at the last sample needs no wrap.
//
// Generation uses the table's own spectrum buffer, so tables may be generated on
// different threads at the same time (never on the audio thread). A table asked
// to generate what it already holds does nothing; the last few tables generated
// in the process are kept, and a table generated again from the same shape and
// settings is copied from there, identical to the bit.
class BandLimitedTable {
public:
    static constexpr int kLength = waveshape::kLength; // 2048
    static constexpr int kGuard = 4;
    static constexpr int kLevelLength = kLength + kGuard;
    static constexpr int kLevels = 12;
    // 10^(36.9/20), the gain of the default "Drive".
    static double defaultDrive() { return std::exp(4.2482694965740135); }

    BandLimitedTable(); // silent, shape code 0, nothing generated

    // Stores the code and generates, unless the table already has that code.
    void setShape(int32_t code);
    int32_t shape() const { return shape_; }

    void generate();
    // Generates the ShapedSquare whatever shape() holds.
    void generateShaped();
    void setDrive(double gain) {
        drive = gain;
        generateShaped();
    }

    const double* prototype() const { return prototype_.data(); }
    // kLevelLength samples of level k (0..11).
    const double* level(int k) const { return levels_.data() + k * kLevelLength; }

    // What a table was generated from: generateShaped() or generate() of a
    // shape, and the settings to the bit.
    struct Source {
        int32_t shape = 0;
        bool shapedSquare = false;
        uint64_t width = 0, drive = 0, offset = 0, phaseShift = 0;
        bool operator==(const Source&) const = default;
    };

    // Written by the owner; they take effect at the next generation.
    double width = 0.5;
    double drive = defaultDrive();
    double offset = 4.37;
    double phaseShift = 180.0; // degrees

private:
    ShapeSettings settings() const { return {width, drive, offset, phaseShift}; }
    double* levelData(int k) { return levels_.data() + k * kLevelLength; }
    void generateFrom(bool shapedSquare);
    void buildLevels();

    int32_t shape_ = 0;
    bool generated_ = false;
    Source made_; // what the levels hold, once generated_
    std::vector<double> prototype_;
    std::vector<double> levels_;
    std::vector<double> spectrum_;
    RealFft fft_;
};
