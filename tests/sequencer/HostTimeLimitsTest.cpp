#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HostAlignment.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Found by the plug-in fuzzer: a host position or tempo far outside anything
// a host can mean (1.8e308, a tempo of 1e-300 bpm) was converted to an
// integer that cannot hold it. Such a report holds the clock where it is.
TEST(HostTimeLimits, AbsurdPositionsAndTemposHoldTheClock) {
    struct Case {
        double beat;
        double tempo;
    };
    const Case cases[] = {
        {std::numeric_limits<double>::max(), 120.0},
        {1.1e12, 120.0},
        {kInf, 120.0},
        {-kInf, 120.0},
        {std::numeric_limits<double>::quiet_NaN(), 120.0},
        {10.0, 1e-300},
        {10.0, std::numeric_limits<double>::denorm_min()},
        {10.0, 0.0},
        {10.0, -10.0},
        {10.0, kInf},
        {10.0, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        PatternSequencer seq;
        HostAlignment host;
        seq.stepIndex = 5;
        host.follow(seq, {c.tempo, c.beat, 0.0, 4.0}, 44100.0, 64);
        EXPECT_EQ(seq.stepIndex, 5) << c.beat << " " << c.tempo;
        EXPECT_GT(seq.samplesToNextStep, 1 << 20) << c.beat << " " << c.tempo;
    }
}

// A tempo so high that lines come closer than a frame still plays one step
// on one frame, never a count that overflows.
TEST(HostTimeLimits, TheLargestUsablePositionStillAligns) {
    PatternSequencer seq;
    HostAlignment host;
    const double beat = 9.9e11 + 2.0; // on a bar line plus half a bar
    host.follow(seq, {120.0, beat, 9.9e11, 4.0}, 44100.0, 64);
    EXPECT_EQ(seq.stepIndex, 8);
    EXPECT_EQ(seq.samplesToNextStep, 0);
    PatternSequencer fast;
    host.forgetLastLine();
    host.follow(fast, {1e300, 3.3, 0.0, 4.0}, 44100.0, 64);
    EXPECT_GE(fast.samplesToNextStep, 0);
}

} // namespace
