#include "HostAlignment.h"

#include <cmath>

#include "Rounding.h"

namespace {
// A countdown no segment reaches: the clock holds until the next report.
constexpr int32_t kHold = std::numeric_limits<int32_t>::max() / 2;
// Beats beyond this (millennia of music) are not positions the clock can count in.
constexpr double kLargestBeat = 1e12;
constexpr double kLongestSixteenth = 1e11;
} // namespace

void HostAlignment::follow(PatternSequencer& seq, const Position& host, double sampleRate,
                           int framesInSegment) {
    if (hostResyncRequest.exchange(false)) lastLine_ = kNoLine;
    seq.samplesToNextStep = kHold;
    const double tempo = host.tempo;
    const double beat = host.beat;
    const double barStart = host.barStart;
    // No grid without a tempo or a believable position: hold.
    if (!(tempo > 0.0) || !(sampleRate > 0.0)) return;
    if (!(std::fabs(beat) < kLargestBeat) || !(std::fabs(barStart) < kLargestBeat)) return;
    const double barSixteenths = host.barLength >= 0.25 && host.barLength <= 1024.0
                                     ? std::floor(host.barLength * 4.0 + kOnLine)
                                     : 16.0;

    const double sixteenths = beat * 4.0;
    const double framesPerSixteenth = sampleRate * 60.0 / tempo * 0.25;
    // Sixteenths shorter than a frame or longer than a month are no grid to play on.
    if (!(framesPerSixteenth >= 1.0 && framesPerSixteenth < kLongestSixteenth)) return;
    // A line up to half a frame behind is due now: frames are whole, and the
    // previous segment left it for this one when it rounded to its end.
    double line = std::ceil(sixteenths - 0.5 / framesPerSixteenth - kOnLine);
    if (static_cast<int64_t>(line) == lastLine_) line += 1.0; // already played: the one after
    const double frames = roundHalfUp(std::fmax(0.0, (line - sixteenths) * framesPerSixteenth));
    if (frames >= static_cast<double>(framesInSegment)) return;

    // The line's place in its bar: the block may have begun in the bar before.
    double inBar = std::floor(line - barStart * 4.0 + kOnLine);
    inBar -= std::floor(inBar / barSixteenths) * barSixteenths;
    const auto steps = static_cast<double>(Pattern::kSteps);
    const double step = inBar - std::floor(inBar / steps) * steps;
    lastLine_ = static_cast<int64_t>(line);
    seq.stepIndex = static_cast<int32_t>(step);
    seq.samplesToNextStep = static_cast<int32_t>(frames);
}
