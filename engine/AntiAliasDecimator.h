#pragma once

#include <array>
#include <cstddef>

#include "DspConstants.h"

// Twelfth-order low-pass that takes the four-times oversampled signal
// back to the host rate: unity gain at DC, -3 dB near 0.114 and -77 dB at 0.125 of the
// oversampled rate. Direct form II: the recursion runs on every oversampled sample, the
// numerator only on the sample that is kept.
class AntiAliasDecimator {
public:
    static constexpr int kOrder = 12;
    // Denominator a_1 .. a_12 (a_0 = 1).
    static constexpr std::array<double, kOrder> kA = {
        -9.189160465218947, 40.1775536968705,   -110.11636661771178, 210.18506612078195,
        -293.8474477190324, 308.16345558359234, -244.06786780384243, 144.81877911392738,
        -62.7706921517242,  18.867762095902137, -3.5327094230551848, 0.3118318927520315};
    // Numerator b_0 .. b_12.
    static constexpr std::array<double, kOrder + 1> kB = {
        0.00013671732099945628, -0.0005553850126560638, 0.0013681887636296387,
        -0.0022158566490711852, 0.0028320091007278322,  -0.0029776933151090413,
        0.003028362824351499,   -0.0029776933151090413, 0.002832009100727833,
        -0.002215856649071186,  0.0013681887636296393,  -0.0005553850126560638,
        0.00013671732099945636};

    // One oversampled input whose output is not needed.
    void pushRecursive(double x) { shiftIn(recursion(x)); }

    // One oversampled input; returns the filter's output for it.
    double push(double x) {
        const double w = recursion(x);
        double r = kB[0] * w;
        for (int k = 1; k <= kOrder; ++k)
            r += kB[static_cast<size_t>(k)] * past(k - 1);
        shiftIn(w);
        return r;
    }

    void clear() {
        ring_.fill(0.0);
        newest_ = 0;
    }
    // w[n-1-k] for k = 0..11, newest first.
    std::array<double, kOrder> history() const {
        std::array<double, kOrder> h{};
        for (int k = 0; k < kOrder; ++k)
            h[static_cast<size_t>(k)] = past(k);
        return h;
    }

private:
    // The history lives twice in a ring of 24, so the twelve values from newest_ on are
    // always contiguous and nothing moves when a value enters.
    double past(int k) const { return ring_[static_cast<size_t>(newest_ + k)]; }

    double recursion(double x) const {
        double feedback = 0.0;
        for (int k = 0; k < kOrder; ++k)
            feedback += kA[static_cast<size_t>(k)] * past(k);
        return x + dsp::kDenormalGuard - feedback;
    }
    void shiftIn(double w) {
        newest_ = (newest_ == 0 ? kOrder : newest_) - 1;
        ring_[static_cast<size_t>(newest_)] = w;
        ring_[static_cast<size_t>(newest_ + kOrder)] = w;
    }

    std::array<double, 2 * kOrder> ring_{};
    int newest_ = 0;
};
