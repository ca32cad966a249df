#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "BandLimitedTable.h"
#include "BitCast.h"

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
        const int exponent = static_cast<int>((bitCast<uint64_t>(increment) >> 52) & 0x7FF);
        const int level = exponent - 1021;
        return level < 0 ? 0 : (level > 11 ? 11 : level);
    }

    double nextSample() {
        std::array<double, 1> out;
        render(out);
        return out[0];
    }

    // The next N samples. The increment, and with it the table level, is the same for all
    // of them, so the level and the table rows are looked up once. At a blend of 0 or 1
    // (the only values the voice sets) one table alone is read: the other one's weight is
    // exactly 0, so the values are those of the full mix.
    template <size_t N> void render(std::array<double, N>& out) {
        if (tableA_ == nullptr || tableB_ == nullptr) {
            out.fill(0.0);
            return;
        }
        const int level = levelFor(increment_);
        const double* a = tableA_->level(level);
        const double* b = tableB_->level(level);
        if (blend_ == 0.0) {
            fill(out, [a](int i, double f) { return interpolate(a, i, f); });
        } else if (blend_ == 1.0) {
            fill(out, [b](int i, double f) { return 0.5 * interpolate(b, i, f); });
        } else {
            const double weightA = 1.0 - blend_;
            const double weightB = 0.5 * blend_;
            fill(out, [=](int i, double f) {
                return weightA * interpolate(a, i, f) + weightB * interpolate(b, i, f);
            });
        }
    }

    double phase() const { return phase_; }
    double frequency() const { return frequency_; }
    double increment() const { return increment_; }
    double rate() const { return rate_; }
    double blend() const { return blend_; }

private:
    static double interpolate(const double* row, int i, double f) {
        return (1.0 - f) * row[i] + f * row[i + 1];
    }
    // Steps the phase through out, reading each value at the wrapped phase. The phase is
    // kept in a local: out could alias the member, which would force a store and a reload
    // on every step.
    template <size_t N, class Read> void fill(std::array<double, N>& out, Read read) {
        double phase = phase_;
        const double increment = increment_;
        _Pragma("GCC unroll 4") for (double& o : out) {
            while (phase >= kTableLength)
                phase -= kTableLength;
            const int i = static_cast<int>(phase);
            o = read(i, phase - i);
            phase += increment;
        }
        phase_ = phase;
    }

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
