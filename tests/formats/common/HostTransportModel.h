#pragma once

#include <cstdint>
#include <vector>

// A host's transport as the host itself knows it: a list of stretches, each
// from a frame on, playing or stopped, at a beat position, a tempo that may
// ramp, and a time signature. Gives the host's position at any frame and the
// frames on which its sixteenth lines fall, worked out from the timeline
// alone, so that it makes an independent expectation for a plug-in's clock.
class HostTransportModel {
public:
    struct Stretch {
        int64_t startFrame = 0;
        bool playing = true;
        double startBeat = 0.0;     // quarter notes from the song's start
        double tempo = 120.0;       // at startFrame, quarter notes per minute
        double tempoPerFrame = 0.0; // a ramp
        int beatsPerBar = 4;
        int beatUnit = 4;
        double barOrigin = 0.0; // a beat on which a bar begins
    };
    struct Position {
        bool playing = false;
        double beat = 0.0;
        double tempo = 120.0;
        double tempoPerFrame = 0.0;
        double barStart = 0.0;
        int beatsPerBar = 4;
        int beatUnit = 4;
    };
    // A sixteenth line the host passes while playing: the fractional frame
    // it falls on and the step of a 16-step pattern it belongs to (its place
    // in the host's bar).
    struct Line {
        double frame = 0.0;
        int step = 0;
    };

    HostTransportModel(double sampleRate, std::vector<Stretch> stretches)
        : rate_(sampleRate), stretches_(std::move(stretches)) {}

    double sampleRate() const { return rate_; }
    const std::vector<Stretch>& stretches() const { return stretches_; }
    Position at(int64_t frame) const;
    // Every line in frames [0, endFrame).
    std::vector<Line> lines(int64_t endFrame) const;

private:
    const Stretch& stretchAt(int64_t frame) const;
    double beatAt(const Stretch& s, double frame) const;

    double rate_;
    std::vector<Stretch> stretches_;
};
