#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "DspConstants.h"

namespace decimator_detail {
template <size_t N> constexpr std::array<double, N> reversed(const std::array<double, N>& c) {
    std::array<double, N> r{};
    for (size_t k = 0; k < N; ++k)
        r[k] = c[N - 1 - k];
    return r;
}
} // namespace decimator_detail

// Twelfth-order low-pass that takes the four-times oversampled signal
// back to the host rate: unity gain at DC, -3 dB near 0.114 and -77 dB at 0.125 of the
// oversampled rate. Direct form II: the recursion runs on every oversampled sample, the
// numerator only on the sample that is kept.
class AntiAliasDecimator {
public:
    static constexpr int kOrder = 12;
    static constexpr int kFactor = 4; // oversampled inputs per output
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

    // The four oversampled inputs of one host sample; returns the output for the last.
    double decimate(const std::array<double, kFactor>& x) {
        // Unrolled, here and in pairedSum, so that every offset into w_ is a constant.
        _Pragma("GCC unroll 4") for (size_t j = 0; j < kFactor; ++j) {
            w_[kOrder + j] = recursion(x[j], j);
        }
        const double r = numerator(kFactor);
        // The twelve newest values move to the front for the next host sample (through a
        // copy: an overlapping move becomes a library call).
        std::array<double, kOrder> kept;
        std::copy(w_.begin() + kFactor, w_.end(), kept.begin());
        std::copy(kept.begin(), kept.end(), w_.begin());
        return r;
    }

    // One oversampled input whose output is not needed.
    void pushRecursive(double x) {
        w_[kOrder] = recursion(x, 0);
        shiftOne();
    }

    // One oversampled input; returns the filter's output for it.
    double push(double x) {
        w_[kOrder] = recursion(x, 0);
        const double r = numerator(1);
        shiftOne();
        return r;
    }

    void clear() { w_.fill(0.0); }
    // w[n-1-k] for k = 0..11, newest first.
    std::array<double, kOrder> history() const {
        std::array<double, kOrder> h{};
        for (size_t k = 0; k < kOrder; ++k)
            h[k] = w_[kOrder - 1 - k];
        return h;
    }

private:
    // The coefficients in the order of the history they multiply, oldest value first, so
    // that a sum walks both arrays the same way.
    static constexpr std::array<double, kOrder> kAOldestFirst =
        decimator_detail::reversed(kA); // a_12 .. a_1
    static constexpr std::array<double, kOrder + 1> kBOldestFirst =
        decimator_detail::reversed(kB); // b_12 .. b_0

    // c[0] w[0] + ... + c[n-1] w[n-1] for an even n >= 2, as two independent partial
    // sums (even and odd terms) so that the additions need not wait for each other.
    static double pairedSum(const double* c, const double* w, size_t n) {
        double even = c[0] * w[0];
        double odd = c[1] * w[1];
        _Pragma("GCC unroll 6") for (size_t m = 2; m < n; m += 2) {
            even += c[m] * w[m];
            odd += c[m + 1] * w[m + 1];
        }
        return even + odd;
    }

    // w_[from + kOrder] from the twelve values before it (w_[from] oldest). The terms of
    // the older values are summed first, and the newest value's term is subtracted last:
    // the only serial step from one oversampled sample to the next is then one multiply
    // and one subtraction, instead of a chain of twelve additions. This rounds
    // differently from a single running sum, by far less than the reference model's
    // tolerance.
    double recursion(double x, size_t from) const {
        const double* w = w_.data() + from;
        const double older = pairedSum(kAOldestFirst.data(), w, kOrder - 2) + // a_12 .. a_3
                             kAOldestFirst[kOrder - 2] * w[kOrder - 2];       // a_2
        return (x + dsp::kDenormalGuard - older) - kAOldestFirst[kOrder - 1] * w[kOrder - 1];
    }
    // b_0 w[n] + ... + b_12 w[n-12], with w[n] at w_[newest + kOrder - 1].
    double numerator(size_t newest) const {
        const double* w = w_.data() + newest - 1; // w[n-12] first
        return pairedSum(kBOldestFirst.data(), w, kOrder) + kBOldestFirst[kOrder] * w[kOrder];
    }
    void shiftOne() {
        for (size_t k = 0; k < kOrder; ++k)
            w_[k] = w_[k + 1];
    }

    // w[n-12] .. w[n-1], oldest first, then room for the next kFactor values.
    std::array<double, kOrder + kFactor> w_{};
};
