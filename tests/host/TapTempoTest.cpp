#include <gtest/gtest.h>

#include "TapTempo.h"

namespace {

using namespace std::chrono_literals;

TEST(TapTempo, FollowsTheLastTapsAndStartsAgainAfterAPause) {
    TapTempo taps;
    const auto t0 = TapTempo::Clock::time_point{} + 100s;
    EXPECT_FALSE(taps.tap(t0)); // one tap tells nothing yet
    EXPECT_DOUBLE_EQ(*taps.tap(t0 + 500ms), 120.0);
    EXPECT_DOUBLE_EQ(*taps.tap(t0 + 1000ms), 120.0);
    // Only the last four intervals count: steady 400 ms taps reach 150 bpm.
    auto t = t0 + 1000ms;
    std::optional<double> bpm;
    for (int i = 0; i < 4; ++i)
        bpm = taps.tap(t += 400ms);
    EXPECT_DOUBLE_EQ(*bpm, 150.0);
    // After a pause the count starts again.
    EXPECT_FALSE(taps.tap(t += 3s));
    EXPECT_DOUBLE_EQ(*taps.tap(t += 1s), 60.0);
}

} // namespace
