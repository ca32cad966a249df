/*
 * Checks the wavetable from its source cycle to its filtered levels. The WaveShape tests compare
 * single samples of the prototype with values worked out by hand, then the level tests transform
 * each level and compare its harmonics with the prototype's. The last test checks that a table
 * built again from the same settings is bit-identical, whatever was generated in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "BandLimitedTable.h"
#include "RealFft.h"

namespace {

constexpr int N = BandLimitedTable::kLength;

double mean(const double* p) {
    return std::accumulate(p, p + N, 0.0) / N;
}

// The transform overwrites its input, so it runs on a copy. The result is packed: s[0] holds the
// mean, s[1] the Nyquist term, and s[2b], s[2b + 1] the two parts of harmonic b.
std::vector<double> spectrumOf(const double* p) {
    std::vector<double> s(p, p + N);
    RealFft fft(N);
    fft.forward(s.data());
    return s;
}

std::unique_ptr<BandLimitedTable> makeTable(WaveShape shape) {
    auto t = std::make_unique<BandLimitedTable>();
    // The change of code triggers the generation; a fresh table already has code 0, so asking for
    // Sine here would leave it all zeros.
    t->setShape(static_cast<int32_t>(shape));
    return t;
}

TEST(WaveShape, SawPrototypeValues) {
    const auto t = makeTable(WaveShape::Saw);
    const double* p = t->prototype();
    EXPECT_EQ(p[0], 0.0);
    EXPECT_DOUBLE_EQ(p[1], 1.0 / 1023.0);
    EXPECT_EQ(p[1023], 1.0);
    EXPECT_EQ(p[1024], -1.0);
    EXPECT_DOUBLE_EQ(p[2047], -1.0 / 1024.0);
    // The rising half 0..1 sums to 512 and the half from -1 to -1/1024 to -512.5; the remaining
    // -0.5 over 2048 samples is -1/4096.
    EXPECT_NEAR(mean(p), -1.0 / 4096.0, 1e-12 / 4096.0);
}

TEST(WaveShape, ShapedSquareAt180Degrees) {
    const auto t = makeTable(WaveShape::ShapedSquare);
    const double* p = t->prototype();
    EXPECT_NEAR(p[0], 1.0, 1e-15);
    EXPECT_GT(p[960], 0.0);
    EXPECT_LT(p[961], 0.0);
    EXPECT_NEAR(p[2047], -1.0, 1e-15);
    // With 961 positive and 1087 negative samples, ideal plateaus would average (961 - 1087) /
    // 2048, about -0.0615; rounding the edge shifts this slightly.
    EXPECT_NEAR(mean(p), -0.062, 0.001);
    // The rounded edge: exactly one sign change inside the cycle.
    int crossings = 0;
    // The loop compares neighbours within the cycle only, so the jump from sample 2047 back to
    // sample 0 is not counted.
    for (int i = 1; i < N; ++i)
        crossings += (p[i - 1] > 0.0) != (p[i] > 0.0);
    EXPECT_EQ(crossings, 1);
}

TEST(WaveShape, ShapedSquareAt189DegreesIsShifted51Samples) {
    auto at180 = makeTable(WaveShape::ShapedSquare);
    auto at189 = std::make_unique<BandLimitedTable>();
    at189->phaseShift = 189.0;
    at189->generateShaped();
    // Nine degrees more is 9 / 360 * 2048 = 51.2 samples, taken as 51: the jump up moves from
    // sample 0 to 51, and the falling edge from 961 to 1012.
    const double* p = at189->prototype();
    EXPECT_NEAR(p[50], -1.0, 1e-15);
    EXPECT_NEAR(p[51], 1.0, 1e-15);
    EXPECT_GT(p[1011], 0.0);
    EXPECT_LT(p[1012], 0.0);
    // Exact equality holds because the phase only rotates the cycle by whole samples and leaves
    // the values alone.
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(p[(i + 51) % N], at180->prototype()[i]) << i;
    EXPECT_NEAR(mean(p), mean(at180->prototype()), 1e-15);
    // generateShaped() leaves the shape code alone.
    EXPECT_EQ(at189->shape(), 0);
}

TEST(WaveShape, DriveOfZeroDbStaysNearMinusOne) {
    auto t = makeTable(WaveShape::ShapedSquare);
    t->setDrive(1.0);
    const double* p = t->prototype();
    for (int i = 0; i < N; ++i)
        ASSERT_NEAR(p[i], -1.0, 0.003) << i;
    // The filtered levels drop the mean, so a cycle flat at about -1 leaves them near 0 rather
    // than near -1.
    for (int k = 1; k < BandLimitedTable::kLevels; ++k) {
        const double* l = t->level(k);
        for (int i = 0; i < N; ++i)
            ASSERT_LT(std::fabs(l[i]), 0.003) << k << " " << i;
    }
    // Below drive 4.37 (about 12.81 dB) the offset wins everywhere: no zero crossing.
    t->setDrive(std::exp(12.8 * 0.11512925464970228));
    EXPECT_LT(*std::max_element(t->prototype(), t->prototype() + N), 0.0);
    // The factor in exp() is ln(10) / 20, which turns decibels into gain: 12.80 dB is about 4.365
    // and 12.82 dB about 4.375, one on each side of the threshold.
    t->setDrive(std::exp(12.82 * 0.11512925464970228));
    EXPECT_GT(*std::max_element(t->prototype(), t->prototype() + N), 0.0);
}

TEST(WaveShape, OtherShapesAndCodes) {
    auto t = std::make_unique<BandLimitedTable>();
    t->setShape(static_cast<int32_t>(WaveShape::Triangle));
    // The slope is 1/512 per sample, so sample 256 is at 0.5; the last quarter follows i / 512 -
    // 4, from -1 at 1536 to just below 0.
    EXPECT_EQ(t->prototype()[256], 0.5);
    EXPECT_EQ(t->prototype()[1024], 0.0);
    EXPECT_EQ(t->prototype()[1536], -1.0);
    EXPECT_EQ(t->prototype()[2047], 2047.0 / 512.0 - 4.0);

    t->width = 0.5;
    t->setShape(static_cast<int32_t>(WaveShape::Pulse));
    // Width 0.5 puts the switch at q = 1024, the first low sample.
    EXPECT_EQ(t->prototype()[1023], 1.0);
    EXPECT_EQ(t->prototype()[1024], -1.0);
    t->width = 0.0; // q clamps to 1
    // Assigning width does not rebuild the table, and setShape() with the current code returns
    // early, so generate() is called directly.
    t->generate();
    EXPECT_EQ(t->prototype()[0], 1.0);
    EXPECT_EQ(t->prototype()[1], -1.0);

    t->setShape(static_cast<int32_t>(WaveShape::SkewedSaw)); // q = 1: first segment is 0
    EXPECT_EQ(t->prototype()[0], 0.0);
    EXPECT_EQ(t->prototype()[1], -1.0);
    t->width = 1.0; // q = 2047
    t->generate();
    // The clamp at both ends leaves each segment at least one sample: here the ramp reaches 1 at
    // 2046 and the second segment is sample 2047 alone.
    EXPECT_EQ(t->prototype()[2046], 1.0);
    EXPECT_EQ(t->prototype()[2047], -1.0);

    // Codes 1 and 7 are sines.
    for (int32_t code : {1, 7}) {
        t->setShape(code);
        EXPECT_NEAR(t->prototype()[512], 1.0, 1e-15);
        EXPECT_NEAR(t->prototype()[1536], -1.0, 1e-15);
    }
}

// Exact zeros are the evidence here: had setShape() generated anything, the sine would show up in
// the prototype.
TEST(BandLimitedTable, FreshTableIsSilentAndSetShapeOfSameCodeDoesNothing) {
    auto t = std::make_unique<BandLimitedTable>();
    t->setShape(static_cast<int32_t>(WaveShape::Sine)); // already code 0
    for (int k = 0; k < BandLimitedTable::kLevels; ++k)
        for (int i = 0; i < BandLimitedTable::kLevelLength; ++i)
            ASSERT_EQ(t->level(k)[i], 0.0);
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(t->prototype()[i], 0.0);
}

class LevelHarmonics : public ::testing::TestWithParam<WaveShape> {};

TEST_P(LevelHarmonics, EachLevelKeepsExactlyItsHarmonics) {
    const auto t = makeTable(GetParam());
    const std::vector<double> full = spectrumOf(t->prototype());
    double peak = 0.0;
    for (double v : full)
        peak = std::max(peak, std::fabs(v));
    // The transform is not normalised, so the tolerance scales with the largest coefficient
    // instead of being absolute.
    const double tol = 1e-12 * peak;

    // Level 0 is the unfiltered prototype, mean included, with its start repeated in the guard
    // samples.
    for (int i = 0; i < BandLimitedTable::kLevelLength; ++i)
        ASSERT_EQ(t->level(0)[i], t->prototype()[i % N]) << "level 0 sample " << i;

    for (int k = 1; k < BandLimitedTable::kLevels; ++k) {
        const double* level = t->level(k);
        // The guard repeats the start of the cycle, so a read running just past sample N - 1
        // continues into the next cycle without wrapping.
        for (int g = 0; g < BandLimitedTable::kGuard; ++g)
            ASSERT_EQ(level[N + g], level[g]);
        const std::vector<double> s = spectrumOf(level);
        // Each level halves the range: level 3 keeps harmonics 1..127 and level 9 only the first.
        // Level 11 needs the separate case because 10 - k would be a negative shift.
        const int highestKept =
            k <= 10 ? (1 << (10 - k)) - 1 : 0; // 511 for level 1 ... 0 for 10, 11
        EXPECT_NEAR(s[0], 0.0, tol) << "mean, level " << k;
        EXPECT_NEAR(s[1], 0.0, tol) << "Nyquist, level " << k;
        // Harmonics start at 1 because the first pair of slots holds the mean and Nyquist terms.
        // Kept harmonics must match the prototype in both parts, so a change of gain or phase
        // fails too.
        for (int b = 1; b < N / 2; ++b) {
            const double re = b <= highestKept ? full[2 * b] : 0.0;
            const double im = b <= highestKept ? full[2 * b + 1] : 0.0;
            ASSERT_NEAR(s[2 * b], re, tol) << "level " << k << " harmonic " << b;
            ASSERT_NEAR(s[2 * b + 1], im, tol) << "level " << k << " harmonic " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(VoiceShapes, LevelHarmonics,
                         ::testing::Values(WaveShape::Saw, WaveShape::ShapedSquare));

TEST(BandLimitedTable, SawLevelNineIsOneSinusoidPeakingNearSample512) {
    const auto t = makeTable(WaveShape::Saw);
    const double* l = t->level(9);
    const double* top = std::max_element(l, l + N);
    // The fundamental of this saw has amplitude 2 / pi, about 0.637, and being a sine it peaks a
    // quarter cycle in.
    EXPECT_NEAR(*top, 0.637, 0.001);
    EXPECT_NEAR(static_cast<double>(top - l), 512.0, 2.0);
    // Half a cycle later a sinusoid is its own negative; a leftover mean or even harmonic would
    // break this symmetry.
    for (int i = 0; i < N; ++i)
        ASSERT_NEAR(l[i], l[(i + N / 2) % N] * -1.0, 1e-12);
    // With no harmonic left, the two top levels must be exactly zero, not merely small.
    for (int i = 0; i < BandLimitedTable::kLevelLength; ++i) {
        ASSERT_EQ(t->level(10)[i], 0.0);
        ASSERT_EQ(t->level(11)[i], 0.0);
    }
}

} // namespace

// Tables generated before are copied, not generated again: a copy must be
// the table a generation gives, and a different setting must not find
// another setting's table.
TEST(BandLimitedTableReuse, AgainFromTheSameSettingsIsTheSameTableToTheBit) {
    // Reads all levels as one block, guard samples included, which relies on them lying one after
    // another in memory from level(0).
    const auto levels = [](const BandLimitedTable& t) {
        return std::vector<double>(t.level(0), t.level(0) + BandLimitedTable::kLevels *
                                                                BandLimitedTable::kLevelLength);
    };
    // Every call starts from a new object, so equal results cannot come from data left in the same
    // table.
    const auto shaped = [&](double drive) {
        auto t = std::make_unique<BandLimitedTable>();
        t->setDrive(drive);
        return levels(*t);
    };
    const double drive = 7.123456789; // no other test uses it: generated here first
    const auto first = shaped(drive);
    EXPECT_EQ(shaped(drive), first);
    // A drive only 0.1 % away must give its own table, so a match has to be on the exact setting.
    EXPECT_NE(shaped(drive * 1.001), first);
    // After enough other tables the first is no longer kept: generated anew, the same.
    for (int k = 0; k < 12; ++k)
        shaped(1.0 + k);
    EXPECT_EQ(shaped(drive), first);
    // The saw through generate(), from a table that had a shaped square before.
    auto saw = std::make_unique<BandLimitedTable>();
    saw->setShape(static_cast<int32_t>(WaveShape::Saw));
    auto again = std::make_unique<BandLimitedTable>();
    again->setDrive(drive);
    again->setShape(static_cast<int32_t>(WaveShape::Saw));
    // The two tables differ in drive, which the saw does not use; equality to the bit shows that
    // neither that setting nor the earlier square leaks into it.
    EXPECT_EQ(levels(*again), levels(*saw));
}
