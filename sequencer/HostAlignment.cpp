#include "HostAlignment.h"

#include <cmath>

namespace {
// Positions and bar lengths beyond this (some 6500 years at 44100 Hz) are not
// counts of frames a host can mean; they also would not fit the integer maths.
constexpr double kLargestFrameCount = 9e15;
} // namespace

void HostAlignment::align(PatternSequencer& seq, int frame, double hostPosition, double hostTempo,
                          double sampleRate) {
    if (!(std::fabs(hostPosition) < kLargestFrameCount)) return; // absurd or not a number
    // Both sides add the frame index, so only the block's first frame can see a jump.
    const bool jumped = expectedHostPosition != 0 &&
                        static_cast<double>(expectedHostPosition + frame) != hostPosition + frame;
    if (!hostResyncRequest && !jumped) return;

    const double beat = hostTempo > 0.0 ? sampleRate * 60.0 / hostTempo : 0.0;
    const double bar = 4.0 * beat;
    // Without a usable tempo there is no bar to align to: keep the request
    // and the current step until the host reports one.
    if (!(bar >= 1.0 && bar < kLargestFrameCount)) return;
    const auto barFrames = static_cast<int64_t>(bar);

    hostResyncRequest = false;
    seq.samplesToNextStep = 0;
    const auto position = static_cast<int64_t>(hostPosition);
    seq.stepIndex =
        static_cast<int32_t>(static_cast<double>(position % barFrames) / (bar * 0.0625));
    expectedHostPosition = 0;
}

void HostAlignment::expectNext(double hostPosition, int frameCount) {
    // A position that is missing or absurd expects nothing.
    expectedHostPosition = std::fabs(hostPosition) < kLargestFrameCount
                               ? static_cast<int64_t>(hostPosition) + frameCount
                               : 0;
}
