/*
 * Checks an in-place real FFT against a slow reference transform, then against its own inverse and
 * its scaling modes. Each signal is copied before transforming because forward and inverse
 * overwrite their buffer. The reference reads the packed spectrum bin by bin, which fixes both the
 * layout and the sign of the exponent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "RealFft.h"

namespace {

// The fixed seed makes each run repeat the same signal.
std::vector<double> randomSignal(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x)
        v = dist(gen);
    return x;
}

// Straight O(N^2) DFT, accumulated in long double as the reference.
class Dft {
public:
    // Only a reference to x is kept, so the vector must outlive this object and must not be a
    // temporary.
    explicit Dft(const std::vector<double>& x) : x_(x), cos_(x.size()), sin_(x.size()) {
        const long double pi = 3.141592653589793238462643383279502884L;
        const size_t n = x.size();
        for (size_t i = 0; i < n; ++i) {
            cos_[i] = std::cos(2.0L * pi * static_cast<long double>(i) / n);
            sin_[i] = -std::sin(2.0L * pi * static_cast<long double>(i) / n);
        }
    }
    std::complex<long double> bin(int b) const {
        const size_t n = x_.size();
        long double re = 0.0L, im = 0.0L;
        for (size_t i = 0; i < n; ++i) {
            // The angle repeats every n steps, so the product is reduced to stay inside the
            // one-period table. With n = 8, b = 3 and i = 5, 15 becomes 7.
            const size_t k = (static_cast<size_t>(b) * i) % n;
            re += x_[i] * cos_[k];
            im += x_[i] * sin_[k];
        }
        return {re, im};
    }

private:
    const std::vector<double>& x_;
    std::vector<long double> cos_, sin_;
};

class RealFftSizes : public ::testing::TestWithParam<int> {};

TEST_P(RealFftSizes, ForwardMatchesDftInPackedLayout) {
    const int n = GetParam();
    const std::vector<double> x = randomSignal(n, 7u + static_cast<unsigned>(n));
    std::vector<double> data = x;
    RealFft fft(n);
    fft.forward(data.data());

    const Dft dft(x);
    // Rounding error grows with the number of terms, so the tolerance does too: about 2e-10 at
    // 2048 points.
    const double tol = 1e-13 * n;
    EXPECT_NEAR(data[0], static_cast<double>(dft.bin(0).real()), tol);
    // For real input the bins at 0 and n/2 have no imaginary part, so the n/2 bin takes the slot
    // where the imaginary part of bin 0 would be. The other bins follow as pairs, bin b at 2b and
    // 2b + 1.
    EXPECT_NEAR(data[1], static_cast<double>(dft.bin(n / 2).real()), tol);
    for (int b = 1; b < n / 2; ++b) {
        const auto ref = dft.bin(b);
        ASSERT_NEAR(data[2 * b], static_cast<double>(ref.real()), tol) << "bin " << b;
        ASSERT_NEAR(data[2 * b + 1], static_cast<double>(ref.imag()), tol) << "bin " << b;
    }
}

TEST_P(RealFftSizes, InverseAfterForwardReturnsInput) {
    const int n = GetParam();
    const std::vector<double> x = randomSignal(n, 99u);
    std::vector<double> data = x;
    RealFft fft(n);
    fft.forward(data.data());
    fft.inverse(data.data());
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(data[i], x[i], 1e-14 * std::log2(n)) << i;
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, RealFftSizes, ::testing::Values(8, 16, 64, 256, 2048));

TEST(RealFft, InverseUsesPositiveExponentAndConjugateBins) {
    // A single bin b with value 1 - 2i describes x[n] = (2/N)(cos(2 pi b n/N) + 2 sin(2 pi b n/N)).
    const int n = 64, b = 5;
    std::vector<double> data(n, 0.0);
    // The mirrored bin N - b is implied as the conjugate. The pair adds up to twice the real part
    // of (1 - 2i) * e^(ia), which is 2 (cos a + 2 sin a).
    data[2 * b] = 1.0;
    data[2 * b + 1] = -2.0;
    RealFft fft(n);
    fft.inverse(data.data());
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * b * i / n;
        ASSERT_NEAR(data[i], 2.0 / n * (std::cos(a) + 2.0 * std::sin(a)), 1e-15) << i;
    }
}

TEST(RealFft, ScalingModesPlaceTheFactor) {
    const int n = 32;
    const std::vector<double> x = randomSignal(n, 3u);
    // This instance keeps its default scaling, whose forward result serves as the unscaled
    // reference.
    RealFft plain(n);
    std::vector<double> reference = x;
    plain.forward(reference.data());

    struct Case {
        RealFft::Scaling scaling;
        double forwardFactor;
        double roundTripFactor;
    };
    // The inverse supplies whatever part of 1/n the forward pass left out, so each round trip
    // returns the input. For n = 32 the forward factors are 1/32, 1 and about 0.177.
    const Case cases[] = {
        {RealFft::Scaling::Forward, 1.0 / n, 1.0},
        {RealFft::Scaling::Inverse, 1.0, 1.0},
        {RealFft::Scaling::Symmetric, 1.0 / std::sqrt(n), 1.0},
    };
    for (const Case& c : cases) {
        RealFft fft(n);
        fft.setScaling(c.scaling);
        std::vector<double> data = x;
        fft.forward(data.data());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(data[i], reference[i] * c.forwardFactor, 1e-13);
        fft.inverse(data.data());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(data[i], x[i] * c.roundTripFactor, 1e-13);
    }
}

TEST(RealFft, SizeChangesOnlyToPowersOfTwo) {
    RealFft fft;
    EXPECT_EQ(fft.size(), 256);
    // 1000 lies between 512 and 1024. A refused size returns false and leaves the current one in
    // place.
    EXPECT_FALSE(fft.setSize(1000));
    EXPECT_FALSE(fft.setSize(0));
    EXPECT_FALSE(fft.setSize(-2048));
    EXPECT_EQ(fft.size(), 256);
    EXPECT_TRUE(fft.setSize(2048));
    EXPECT_EQ(fft.size(), 2048);
    EXPECT_EQ(fft.log2Size(), 11);
}

} // namespace
