#include "HostSyncScenario.h"

#include <gtest/gtest.h>

#include "FormatScenario.h"
#include "ParameterIds.h"

namespace host_sync {

std::string state() {
    return stateWith({{param::kHostSync, 1.0}, {param::kCutOff, 900.0}});
}

std::vector<TransportSegment> transport() {
    std::vector<TransportSegment> segments = {
        {0, true, 0.0, 100.0},          // rolling from the song's start
        {64 * 1000, false, 0.0, 100.0}, // stopped (position set below)
        {64 * 1500, true, 37.5, 100.0}, // rolling again after a jump
        {64 * 1800, true, 0.0, 150.0},  // on at 150 bpm (beats set below)
    };
    // Stopped where the first stretch ended (the frame before the stop: at the
    // stop's own frame the stopped stretch would answer with itself).
    segments[1].startBeat = beatAt(segments, 64 * 1000 - 1, kRate);
    // Where the jumped transport stands at the tempo change: 37.5 beats and
    // 19200 frames of 28800 a beat.
    segments[3].startBeat = 37.5 + 2.0 / 3.0;
    return segments;
}

void expectPlayedLikeTheInstrument(const std::vector<float>& left, const std::vector<float>& right,
                                   const std::string& state) {
    const StereoSignal reference = renderWithTransport(state, kRate, kFrames, transport());
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    int64_t first = -1;
    EXPECT_EQ(mismatches(left, right, reference, kFrames, first), 0) << "first at frame " << first;
    const auto out = [](int64_t frame) { return static_cast<std::size_t>(frame + kLatency); };
    EXPECT_GT(peak(left, out(0), out(64 * 1000)), 0.01);
    EXPECT_EQ(peak(left, out(64 * 1000 + 240), out(64 * 1500)), 0.0);
    EXPECT_GT(peak(left, out(64 * 1500), out(kFrames)), 0.01);
}

} // namespace host_sync
