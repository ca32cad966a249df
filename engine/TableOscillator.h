#pragma once

#include <bit>
#include <cstdint>

#include "BandLimitedTable.h"

// Reads two band-limited tables at the same phase and mixes them: table A at full
// level, table B at half level, weighted by the blend. The table level comes from the
// phase increment, so every kept harmonic stays below a quarter of the oscillator's
// rate. Runs at four times the host rate.
class TableOscillator {
public:
    static constexpr double kTableLength = BandLimitedTable::kLength;

    // Tables are not owned; either may be absent, which silences the oscillator.
    void setTables(const BandLimitedTable* a, const BandLimitedTable* b) {
        tableA_ = a;
        tableB_ = b;
    }
    void setTableB(const BandLimitedTable* b) { tableB_ = b; }

    // The oscillator runs at four times hostRate; a rate of 0 or less keeps the old one.
    void setSampleRate(double hostRate) {
        if (4.0 * hostRate > 0.0) rate_ = 4.0 * hostRate;
        rateReciprocal_ = 1.0 / rate_;
        updateIncrement();
    }
    // Accepts 0 < hz < 20000 only (NaN included in the rejects); the increment is
    // recomputed either way.
    void setFrequency(double hz) {
        if (hz > 0.0 && hz < 20000.0) frequency_ = hz;
        updateIncrement();
    }
    void setBlend(double b) { blend_ = b; }
    void resetPhase() { phase_ = 0.0; }

    // Level for an increment: 0 below 0.5, else floor(log2(increment)) + 2 capped at
    // 11, read from the biased exponent (exponent - 1021, held inside 0..11).
    static int levelFor(double increment) {
        const int exponent = static_cast<int>((std::bit_cast<uint64_t>(increment) >> 52) & 0x7FF);
        const int level = exponent - 1021;
        return level < 0 ? 0 : (level > 11 ? 11 : level);
    }

    double nextSample() {
        if (tableA_ == nullptr || tableB_ == nullptr) return 0.0;
        while (phase_ >= kTableLength)
            phase_ -= kTableLength;
        const int level = levelFor(increment_);
        const int i = static_cast<int>(phase_);
        const double f = phase_ - i;
        const double* la = tableA_->level(level) + i;
        const double* lb = tableB_->level(level) + i;
        const double a = (1.0 - f) * la[0] + f * la[1];
        const double b = (1.0 - f) * lb[0] + f * lb[1];
        phase_ += increment_;
        return (1.0 - blend_) * a + 0.5 * blend_ * b;
    }

    double phase() const { return phase_; }
    double frequency() const { return frequency_; }
    double increment() const { return increment_; }
    double rate() const { return rate_; }
    double blend() const { return blend_; }

private:
    void updateIncrement() { increment_ = frequency_ * kTableLength * rateReciprocal_; }

    double phase_ = 0.0;
    double frequency_ = 440.0;
    double increment_ = 440.0 * kTableLength * (1.0 / 44100.0);
    double blend_ = 0.0;
    double rate_ = 44100.0;
    double rateReciprocal_ = 1.0 / 44100.0;
    const BandLimitedTable* tableA_ = nullptr;
    const BandLimitedTable* tableB_ = nullptr;
};
