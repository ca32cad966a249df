#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HostAlignment.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Found by the plug-in fuzzer: a host position or tempo far outside anything
// a host can mean (1.8e308 frames, a tempo of 1e-300 bpm) was converted to an
// integer frame count that cannot hold it. Such a report is treated like a
// missing one: no resync, the request stays, nothing is expected next.
TEST(HostTimeLimits, AbsurdPositionsAndTemposLeaveTheClockAlone) {
    struct Case {
        double position;
        double tempo;
    };
    const Case cases[] = {
        {std::numeric_limits<double>::max(), 120.0},
        {9.1e15, 120.0},
        {kInf, 120.0},
        {std::numeric_limits<double>::quiet_NaN(), 120.0},
        {1000.0, 1e-300}, // bar of 1e307 frames
        {1000.0, std::numeric_limits<double>::denorm_min()},
        {1000.0, 1e300}, // bar shorter than a frame
        {1000.0, kInf},
        {1000.0, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        PatternSequencer seq;
        HostAlignment host;
        host.hostResyncRequest = true;
        seq.stepIndex = 5;
        seq.samplesToNextStep = 77;
        host.align(seq, 3, c.position, c.tempo, 44100.0);
        EXPECT_EQ(seq.stepIndex, 5) << c.position << " " << c.tempo;
        EXPECT_EQ(seq.samplesToNextStep, 77);
        EXPECT_TRUE(host.hostResyncRequest);
    }
    HostAlignment host;
    for (double position : {std::numeric_limits<double>::max(), -kInf, 9.1e15}) {
        host.expectNext(position, 64);
        EXPECT_EQ(host.expectedHostPosition, 0) << position;
    }
}

TEST(HostTimeLimits, TheLargestUsablePositionStillAligns) {
    PatternSequencer seq;
    HostAlignment host;
    host.hostResyncRequest = true;
    const double bar = 88200.0; // 120 bpm at 44100 Hz
    const double position = 8.9e15 - std::fmod(8.9e15, bar) + 0.5 * bar;
    host.align(seq, 0, position, 120.0, 44100.0);
    EXPECT_EQ(seq.stepIndex, 8);
    EXPECT_FALSE(host.hostResyncRequest);
}

} // namespace
