#include "HostAlignment.h"

#include <cmath>

void HostAlignment::align(PatternSequencer& seq, int frame, double hostPosition, double hostTempo,
                          double sampleRate) {
    if (!std::isfinite(hostPosition)) return;
    // Both sides add the frame index, so only the block's first frame can see a jump.
    const bool jumped = expectedHostPosition != 0 &&
                        static_cast<double>(expectedHostPosition + frame) != hostPosition + frame;
    if (!hostResyncRequest && !jumped) return;

    const double beat = hostTempo > 0.0 ? sampleRate * 60.0 / hostTempo : 0.0;
    const double bar = 4.0 * beat;
    const auto barFrames = static_cast<int64_t>(bar);
    // Without a usable tempo there is no bar to align to: keep the request
    // and the current step until the host reports one.
    if (barFrames <= 0 || !std::isfinite(bar)) return;

    hostResyncRequest = false;
    seq.samplesToNextStep = 0;
    const auto position = static_cast<int64_t>(hostPosition);
    seq.stepIndex =
        static_cast<int32_t>(static_cast<double>(position % barFrames) / (bar * 0.0625));
    expectedHostPosition = 0;
}

void HostAlignment::expectNext(double hostPosition, int frameCount) {
    // A position that is missing or absurd expects nothing.
    expectedHostPosition = (std::isfinite(hostPosition) && std::fabs(hostPosition) < 9e15)
                               ? static_cast<int64_t>(hostPosition) + frameCount
                               : 0;
}
