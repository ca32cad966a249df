#include "BandLimitedTable.h"

#include <algorithm>

BandLimitedTable::BandLimitedTable()
    : prototype_(kLength, 0.0), levels_(static_cast<size_t>(kLevels * kLevelLength), 0.0),
      spectrum_(kLength, 0.0) {
    fft_.setSize(kLength);
    fft_.setScaling(RealFft::Scaling::Inverse);
}

void BandLimitedTable::setShape(int32_t code) {
    if (code == shape_) return;
    shape_ = code;
    generate();
}

void BandLimitedTable::generate() {
    waveshape::writePrototype(shape_, settings(), prototype_.data());
    buildLevels();
}

void BandLimitedTable::generateShaped() {
    waveshape::writeShapedSquare(settings(), prototype_.data());
    buildLevels();
}

void BandLimitedTable::buildLevels() {
    auto setGuards = [](double* level) { std::copy(level, level + kGuard, level + kLength); };

    std::copy(prototype_.begin(), prototype_.end(), levelData(0));
    setGuards(levelData(0));

    double* spectrum = spectrum_.data();
    std::copy(prototype_.begin(), prototype_.end(), spectrum);
    fft_.forward(spectrum);
    spectrum[0] = 0.0; // mean
    spectrum[1] = 0.0; // Nyquist term
    // Each level drops the upper half of the harmonics the previous one kept; the
    // spectrum carries over, so the clearing accumulates.
    for (int k = 1; k < kLevels; ++k) {
        std::fill(spectrum + (kLength >> k), spectrum + (kLength >> (k - 1)), 0.0);
        double* level = levelData(k);
        std::copy(spectrum, spectrum + kLength, level);
        fft_.inverse(level);
        setGuards(level);
    }
}
