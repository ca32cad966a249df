/*
 * Checks the biquad sections and the four-to-one decimator, both by evaluating their transfer
 * functions from the coefficients and by running samples through them. The response helpers cover
 * whole frequency ranges cheaply, and the sample runs confirm that the recursions really produce
 * those responses. The decimator's different entry points share one history, so several tests
 * compare that history exactly as well as the output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "AntiAliasDecimator.h"
#include "BiquadSection.h"
#include "DspConstants.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

double gainDb(const BiquadSection& s, double hz, double rate) {
    const std::complex<double> z1 = std::polar(1.0, -kTwoPi * hz / rate);
    // The a terms are subtracted here, so these coefficients are added in the recursion. The
    // decimator's kA has the opposite sign.
    const std::complex<double> h =
        (s.b0() + s.b1() * z1 + s.b2() * z1 * z1) / (1.0 - s.a1() * z1 - s.a2() * z1 * z1);
    return 20.0 * std::log10(std::abs(h));
}

BiquadSection voiceNotch() {
    BiquadSection n;
    n.setKind(BiquadSection::Kind::Notch);
    n.setRate(44100.0);
    // The bandwidth set below is in octaves: the -3 dB points tested at 1.47 Hz and 38.3 Hz lie a
    // factor of 26 apart, about 2^4.7, around this centre.
    n.setFrequency(7.5164);
    n.setBandwidth(4.7);
    return n;
}

TEST(BiquadSection, NotchShape) {
    const BiquadSection n = voiceNotch();
    EXPECT_EQ(n.b0(), n.b2());
    EXPECT_EQ(n.b1(), -n.a1());
    EXPECT_NEAR(gainDb(n, 1e-6, 44100.0), 0.0, 1e-6);
    EXPECT_LT(gainDb(n, 7.5164, 44100.0), -200.0);
    EXPECT_NEAR(gainDb(n, 1.47, 44100.0), -3.0, 0.05);
    EXPECT_NEAR(gainDb(n, 38.3, 44100.0), -3.0, 0.05);
    EXPECT_NEAR(gainDb(n, 100.0, 44100.0), -0.56, 0.005);
    EXPECT_NEAR(gainDb(n, 1000.0, 44100.0), -0.006, 0.0005);
}

TEST(BiquadSection, AmplitudeSmootherIsAButterworthLowPassAt200Hz) {
    BiquadSection s;
    s.setKind(BiquadSection::Kind::LowPass);
    s.setRate(44100.0);
    s.setFrequency(200.0);
    s.setQ(0.7071067811865476);
    EXPECT_EQ(s.b0(), s.b2());
    // Weights in the ratio 1:2:1 form a double zero at half the sample rate, as a bilinear
    // low-pass has.
    EXPECT_EQ(s.b0(), s.b1() / 2.0);
    EXPECT_NEAR(gainDb(s, 0.0, 44100.0), 0.0, 1e-10);
    // The gain at the corner equals Q, and 20 * log10(0.7071) is -3.0103 dB.
    EXPECT_NEAR(gainDb(s, 200.0, 44100.0), -3.0103, 0.0001);
    // A step of the level is through within a few milliseconds.
    double y = 0.0;
    for (int i = 0; i < 441; ++i)
        y = s.step(1.0);
    EXPECT_NEAR(y, 1.0, 0.01);
}

TEST(BiquadSection, ConstructedSectionPassesThrough) {
    BiquadSection s;
    // The added constant is far smaller than the spacing of doubles near 0.25, so the expected sum
    // is exactly 0.25.
    EXPECT_EQ(s.step(0.25), 0.25 + 1.1754943508222875e-38);
    s.setRate(0.0); // ignored
    s.setKind(BiquadSection::Kind::LowPass);
    EXPECT_NEAR(gainDb(s, 1000.0, 44100.0), 0.0, 1e-9); // the gain at the corner is Q = 1
}

double decimatorResponseDb(double cyclesPerSample) {
    std::complex<double> num = 0.0, den = 1.0;
    for (int k = 0; k <= AntiAliasDecimator::kOrder; ++k) {
        const std::complex<double> zk = std::polar(1.0, -kTwoPi * cyclesPerSample * k);
        num += AntiAliasDecimator::kB[static_cast<size_t>(k)] * zk;
        // kA leaves out the leading 1 of the denominator, so the tap with delay k is stored at k -
        // 1.
        if (k > 0) den += AntiAliasDecimator::kA[static_cast<size_t>(k - 1)] * zk;
    }
    return 20.0 * std::log10(std::abs(num / den));
}

TEST(AntiAliasDecimator, UnityGainAtDc) {
    AntiAliasDecimator d;
    double y = 0.0;
    for (int i = 0; i < 20000; ++i)
        y = d.push(0.7);
    EXPECT_NEAR(y, 0.7, 1e-9);
}

TEST(AntiAliasDecimator, HostNyquistComesOutAbout77DbDown) {
    // A sine at one eighth of the oversampled rate, fed at the oversampled rate.
    AntiAliasDecimator d;
    double power = 0.0;
    int count = 0;
    for (int i = 0; i < 40000; ++i) {
        const double y = d.push(std::sin(kTwoPi * i / 8.0 + 0.3));
        // The first 30000 samples let the filter settle. The remaining 10000 span 1250 whole
        // periods of 8 samples, so the mean square is free of partial-period error and sqrt(2 *
        // mean) is the amplitude.
        if (i >= 30000) {
            power += y * y;
            ++count;
        }
    }
    const double measured = 20.0 * std::log10(std::sqrt(2.0 * power / count));
    EXPECT_NEAR(measured, -77.0, 0.5);
    EXPECT_NEAR(measured, decimatorResponseDb(0.125), 0.1);
}

TEST(AntiAliasDecimator, PassbandAndStopband) {
    // Frequencies are fractions of the oversampled rate. At 176400 Hz the passband check ends near
    // 19757 Hz and the stopband check starts at 22932 Hz.
    for (double f = 0.0; f <= 0.112; f += 0.004) {
        EXPECT_LT(decimatorResponseDb(f), 0.1) << f;
        EXPECT_GT(decimatorResponseDb(f), -1e-7) << f;
    }
    for (double f = 0.13; f <= 0.5; f += 0.005)
        EXPECT_LT(decimatorResponseDb(f), -95.8) << f;
}

TEST(AntiAliasDecimator, FourAtOnceEqualsFourSinglePushes) {
    AntiAliasDecimator single, block;
    for (int n = 0; n < 50; ++n) {
        std::array<double, AntiAliasDecimator::kFactor> x;
        for (size_t j = 0; j < x.size(); ++j)
            x[j] = std::sin(0.37 * static_cast<double>(4 * n + static_cast<int>(j)));
        double last = 0.0;
        for (double v : x)
            last = single.push(v);
        ASSERT_EQ(block.decimate(x), last) << n;
        // Comparing the history catches a state difference before it becomes visible in the
        // output.
        ASSERT_EQ(block.history(), single.history()) << n;
    }
}

TEST(AntiAliasDecimator, RegroupedSumsFollowARunningSumToRounding) {
    // Direct form II with each sum taken in coefficient order, as first written.
    std::array<double, AntiAliasDecimator::kOrder> past{}; // newest first
    auto plainPush = [&past](double x) {
        double feedback = 0.0;
        for (size_t k = 0; k < past.size(); ++k)
            feedback += AntiAliasDecimator::kA[k] * past[k];
        const double w = x + dsp::kDenormalGuard - feedback;
        double r = AntiAliasDecimator::kB[0] * w;
        for (size_t k = 0; k < past.size(); ++k)
            r += AntiAliasDecimator::kB[k + 1] * past[k];
        // The shift must wait until both sums have read the old history. Copying from the back
        // keeps the overlapping ranges from overwriting values not yet moved.
        std::copy_backward(past.begin(), past.end() - 1, past.end());
        past[0] = w;
        return r;
    };
    AntiAliasDecimator d;
    double worst = 0.0;
    for (int n = 0; n < 20000; ++n) {
        const double x = ((n * 7) % 41) / 20.0 - 1.0; // a buzzy input reaching the stopband
        const double expected = plainPush(x);
        worst = std::max(worst, std::fabs(d.push(x) - expected));
    }
    EXPECT_LT(worst, 1e-9);
}

TEST(AntiAliasDecimator, RecursiveOnlyPushesAdvanceTheSameHistory) {
    AntiAliasDecimator full, split;
    double a = 0.0, b = 0.0;
    for (int i = 0; i < 64; ++i) {
        const double x = std::sin(0.37 * i);
        a = full.push(x);
        // Three of every four outputs would be discarded, so those pushes update the history
        // without forming an output. The last index, 63, takes the full path, which makes a and b
        // comparable.
        if (i % 4 == 3)
            b = split.push(x);
        else
            split.pushRecursive(x);
    }
    EXPECT_EQ(full.history(), split.history());
    EXPECT_EQ(a, b);
    split.clear();
    for (double h : split.history())
        EXPECT_EQ(h, 0.0);
}

} // namespace
