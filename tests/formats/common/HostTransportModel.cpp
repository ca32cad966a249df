/*
 * Answers where the host's song stands at a frame, and inverts that relation to find the frame of
 * each sixteenth line. Both rest on one formula for the beat within a stretch, which is inverted
 * by bisection, so ramps and steady tempos take the same path.
 */
#include "HostTransportModel.h"

#include <cmath>

const HostTransportModel::Stretch& HostTransportModel::stretchAt(int64_t frame) const {
    // The list must not be empty and must be in frame order, as the last match wins.
    const Stretch* found = &stretches_.front();
    for (const Stretch& s : stretches_)
        if (s.startFrame <= frame) found = &s;
    return *found;
}

double HostTransportModel::beatAt(const Stretch& s, double frame) const {
    if (!s.playing) return s.startBeat;
    const double d = frame - static_cast<double>(s.startFrame);
    // The half term is the integral of a linearly changing tempo. Without a ramp, 24000 frames at
    // 120 bpm and 48000 Hz give 1 beat.
    return s.startBeat + (s.tempo * d + 0.5 * s.tempoPerFrame * d * d) / (60.0 * rate_);
}

HostTransportModel::Position HostTransportModel::at(int64_t frame) const {
    const Stretch& s = stretchAt(frame);
    Position p;
    p.playing = s.playing;
    p.beat = beatAt(s, static_cast<double>(frame));
    p.tempo =
        s.tempo + (s.playing ? s.tempoPerFrame * static_cast<double>(frame - s.startFrame) : 0.0);
    p.tempoPerFrame = s.playing ? s.tempoPerFrame : 0.0;
    p.beatsPerBar = s.beatsPerBar;
    p.beatUnit = s.beatUnit;
    const double bar = 4.0 * s.beatsPerBar / s.beatUnit;
    // The 1e-9 puts a beat that rounding left just under a bar line into the new bar. In 6/8 a bar
    // is 3 quarter notes.
    p.barStart = s.barOrigin + std::floor((p.beat - s.barOrigin) / bar + 1e-9) * bar;
    return p;
}

std::vector<HostTransportModel::Line> HostTransportModel::lines(int64_t endFrame) const {
    std::vector<Line> out;
    for (std::size_t k = 0; k < stretches_.size(); ++k) {
        const Stretch& s = stretches_[k];
        if (!s.playing) continue;
        const int64_t end = k + 1 < stretches_.size() ? stretches_[k + 1].startFrame : endFrame;
        const double endBeat = beatAt(s, static_cast<double>(end));
        const double bar = 4.0 * s.beatsPerBar / s.beatUnit;
        // Lines from the stretch's first beat (included) to its end (not).
        for (double line = std::ceil(s.startBeat * 4.0 - 1e-9); line / 4.0 < endBeat - 1e-12;
             line += 1.0) {
            // The frame where the beat reaches the line: bisection, the beat
            // rising with the frame.
            double lo = static_cast<double>(s.startFrame);
            double hi = static_cast<double>(end);
            // A hundred halvings narrow the interval to the limit of a double.
            for (int i = 0; i < 100; ++i) {
                const double mid = 0.5 * (lo + hi);
                (beatAt(s, mid) < line / 4.0 ? lo : hi) = mid;
            }
            const double beat = line / 4.0;
            const double barStart =
                s.barOrigin + std::floor((beat - s.barOrigin) / bar + 1e-9) * bar;
            // In 5/4 a bar has 20 sixteenths, so beat 4.25 is 17 sixteenths into the bar and wraps
            // to step 1.
            const auto inBar = static_cast<int64_t>(std::floor((beat - barStart) * 4.0 + 1e-6));
            out.push_back(Line{hi, static_cast<int>(((inBar % 16) + 16) % 16)});
        }
    }
    return out;
}
