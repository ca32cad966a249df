/*
 * Pins down how the oscillator picks a table level, turns frequency into a phase increment and
 * reads its tables. The first tests need no tables and check level choice, rates and rejected
 * input. The rest share a fixture that gives the oscillator a saw as table A and a triangle as
 * table B, at a rate where phases are easy to work out by hand. Each read uses the current phase
 * and then advances it, so expected values are taken from the phase before the call.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "TableOscillator.h"

namespace {

TEST(TableOscillator, LevelFromIncrementAtTheBoundaries) {
    struct Case {
        double increment;
        int level;
    };
    // The largest double under 0.5 must still give level 0, which catches a boundary that is off
    // by even one rounding step.
    const double below = std::nextafter(0.5, 0.0);
    const Case cases[] = {
        {0.0, 0},
        {1e-300, 0},
        {below, 0},
        {0.5, 1},
        {std::nextafter(1.0, 0.0), 1},
        {1.0, 2},
        {1.999, 2},
        {2.0, 3},
        {4.0, 4},
        {8.0, 5},
        {16.0, 6},
        {32.0, 7},
        {64.0, 8},
        {128.0, 9},
        {255.999, 9},
        {256.0, 10},
        {511.999, 10},
        {512.0, 11},
        {1.0e6, 11},
        {std::numeric_limits<double>::infinity(), 11},
    };
    // From 0.5 upwards the level is floor(log2(increment)) + 2, capped at 11: 0.5 gives -1 + 2 = 1
    // and 256 gives 8 + 2 = 10.
    for (const Case& c : cases)
        EXPECT_EQ(TableOscillator::levelFor(c.increment), c.level) << c.increment;
    // Against the logarithm it replaces, on a sweep.
    for (double inc = 0.5; inc < 600.0; inc *= 1.0137)
        ASSERT_EQ(TableOscillator::levelFor(inc),
                  std::min(11, static_cast<int>(std::floor(std::log2(inc))) + 2))
            << inc;
}

TEST(TableOscillator, ConstructionAndRates) {
    TableOscillator osc;
    // 440 * 2048 / 44100: before any setSampleRate call the rate is 44100 itself, whereas setting
    // 44100 below yields four times that, 176400.
    EXPECT_DOUBLE_EQ(osc.increment(), 20.433560090702947);
    EXPECT_EQ(osc.rate(), 44100.0);
    EXPECT_EQ(osc.frequency(), 440.0);
    osc.setSampleRate(44100.0);
    EXPECT_EQ(osc.rate(), 176400.0);
    EXPECT_DOUBLE_EQ(osc.increment(), 440.0 * 2048.0 / 176400.0);
    osc.setSampleRate(0.0);
    EXPECT_EQ(osc.rate(), 176400.0);
    osc.setSampleRate(-48000.0);
    EXPECT_EQ(osc.rate(), 176400.0);
}

TEST(TableOscillator, FrequencyAcceptedOnlyInsideTheOpenRange) {
    TableOscillator osc;
    osc.setSampleRate(44100.0);
    const double justBelow = std::nextafter(20000.0, 0.0);
    // NaN fails every comparison, so the range check has to accept what lies inside rather than
    // reject what lies outside. Setting 100 before each bad value shows that the last good
    // frequency and its increment survive.
    for (double rejected : {20000.0, 0.0, -10.0, std::nan(""), 1e9}) {
        osc.setFrequency(100.0);
        osc.setFrequency(rejected);
        EXPECT_EQ(osc.frequency(), 100.0) << rejected;
        EXPECT_DOUBLE_EQ(osc.increment(), 100.0 * 2048.0 / 176400.0);
    }
    osc.setFrequency(justBelow);
    EXPECT_EQ(osc.frequency(), justBelow);
    EXPECT_DOUBLE_EQ(osc.increment(), justBelow * 2048.0 / 176400.0);
}

// Host rate 512 gives an oscillator rate of 2048, so the increment equals the frequency.
class TableReading : public ::testing::Test {
protected:
    void SetUp() override {
        saw->setShape(static_cast<int32_t>(WaveShape::Saw));
        triangle->setShape(static_cast<int32_t>(WaveShape::Triangle));
        osc.setTables(saw.get(), triangle.get());
        osc.setSampleRate(512.0);
        // A step of 0.25 is exact in binary, so phases add up without rounding and can be compared
        // with ==.
        osc.setFrequency(0.25); // level 0: the prototype itself
    }
    // The fixture owns both tables and hands the oscillator raw pointers; declared before `osc`,
    // they are destroyed after it.
    std::unique_ptr<BandLimitedTable> saw = std::make_unique<BandLimitedTable>();
    std::unique_ptr<BandLimitedTable> triangle = std::make_unique<BandLimitedTable>();
    TableOscillator osc;
};

TEST_F(TableReading, InterpolatesLinearlyBetweenNeighbours) {
    const double* p = saw->prototype();
    for (int n = 0; n < 40; ++n) {
        const double phase = 0.25 * n;
        const int i = static_cast<int>(phase);
        const double f = phase - i;
        ASSERT_DOUBLE_EQ(osc.nextSample(), (1.0 - f) * p[i] + f * p[i + 1]) << n;
    }
}

TEST_F(TableReading, WrapsAtTheTableEndAndReadsTheGuard) {
    // 8190 * 0.25 = 2047.5, reached without a wrap.
    for (int n = 0; n < 8190; ++n)
        osc.nextSample();
    EXPECT_EQ(osc.phase(), 2047.5);
    // Half-way between sample 2047 (-1/1024) and the guard (sample 0, which is 0).
    EXPECT_DOUBLE_EQ(osc.nextSample(), 0.5 * (-1.0 / 1024.0));
    osc.nextSample();
    // The phase may rest at 2048.0 between calls, because the wrap belongs to the start of the
    // next read and not to the end of this one.
    EXPECT_EQ(osc.phase(), 2048.0);
    EXPECT_EQ(osc.nextSample(), saw->prototype()[0]); // wrapped to 0 before the read
    EXPECT_EQ(osc.phase(), 0.25);
}

TEST_F(TableReading, BlendTakesTableBAtHalfLevel) {
    struct Case {
        double blend;
        double weightA;
        double weightB;
    };
    for (const Case& c : {Case{0.0, 1.0, 0.0}, Case{1.0, 0.0, 0.5}, Case{0.25, 0.75, 0.125}}) {
        osc.setBlend(c.blend);
        osc.resetPhase();
        // Four steps of 0.25 put the phase on 1.0, so the fifth read takes entry 1 with no
        // interpolation and only the blend weights matter: for 0.25, 0.75 of A and 0.25 * 0.5 =
        // 0.125 of B.
        for (int n = 0; n < 4; ++n)
            osc.nextSample();
        const double expected =
            c.weightA * saw->prototype()[1] + c.weightB * triangle->prototype()[1];
        EXPECT_DOUBLE_EQ(osc.nextSample(), expected) << c.blend;
    }
}

TEST_F(TableReading, FourAtOnceEqualsFourSingleReads) {
    osc.setFrequency(1.7); // crosses the table end within a block now and then
    for (double blend : {0.0, 1.0, 0.25}) {
        // The copy starts at the same phase and reads the same tables. The phase is not reset
        // between blends, so each round begins where the last one stopped. Equality is exact, so
        // render must round just as nextSample does.
        TableOscillator single = osc;
        osc.setBlend(blend);
        single.setBlend(blend);
        for (int n = 0; n < 700; ++n) {
            std::array<double, 4> block;
            osc.render(block);
            for (size_t j = 0; j < 4; ++j)
                ASSERT_EQ(block[j], single.nextSample()) << blend << " " << n;
        }
        EXPECT_EQ(osc.phase(), single.phase());
    }
}

TEST_F(TableReading, HighIncrementsReadSilentLevels) {
    // 256 is the lowest increment that selects level 10.
    osc.setFrequency(256.0);
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ(osc.nextSample(), 0.0);
}

TEST_F(TableReading, AbsentTableSilencesAndFreezesPhase) {
    osc.nextSample();
    // Table B has no weight at the initial blend, yet its absence alone must silence the output
    // and hold the phase at 0.25.
    osc.setTableB(nullptr);
    EXPECT_EQ(osc.nextSample(), 0.0);
    EXPECT_EQ(osc.phase(), 0.25);
}

} // namespace
