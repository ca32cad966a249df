#pragma once

#include <cmath>
#include <cstdint>

// Transport state reported by the host. A host that knows nothing of time
// (the standalone application) leaves the defaults.
//
// The musical position (quarter notes) is what a host's grid is made of: with
// a tempo change or ramp, frames and seconds no longer map to beats by the
// current tempo, so the beats decide where the bar and its sixteenths are.
// The frame position is kept for hosts that send nothing else.
struct HostTimeInfo {
    double tempo = 120.0;         // quarter notes per minute
    double tempoIncrement = 0.0;  // change of the tempo per frame (a host's tempo ramp)
    double samplePosition = -1.0; // frames from the song's start; negative: no position
    bool transportRunning = false;
    bool hasBeatPosition = false; // the host reports a musical position:
    double beatPosition = 0.0;    //   quarter notes from the song's start
    bool hasBarStart = false;
    // quarter notes from the song's start to the current bar's first beat
    double barStartBeats = 0.0;
    int32_t beatsPerBar = 4; // time signature
    int32_t beatUnit = 4;

    // Quarter notes in a bar of the time signature; 4 when it makes no sense.
    double barLengthBeats() const {
        if (beatsPerBar < 1 || beatsPerBar > 64 || beatUnit < 1 || beatUnit > 64) return 4.0;
        return 4.0 * static_cast<double>(beatsPerBar) / static_cast<double>(beatUnit);
    }

    // Where the host stands in beats, where its bar began and how long the
    // bar is (quarter notes): from the musical position when the host sends
    // one, else from the frame position at the current tempo with a bar of
    // four beats. False without a position or a tempo.
    bool musicalPosition(double sampleRate, double& beat, double& barStart,
                         double& barLength) const {
        if (hasBeatPosition) {
            barLength = barLengthBeats();
            beat = beatPosition;
            barStart = hasBarStart ? barStartBeats : std::floor(beat / barLength) * barLength;
            return std::isfinite(beat) && std::isfinite(barStart);
        }
        if (samplePosition >= 0.0 && tempo > 0.0 && sampleRate > 0.0) {
            barLength = 4.0;
            beat = samplePosition * tempo / (60.0 * sampleRate);
            barStart = std::floor(beat / 4.0) * 4.0;
            return std::isfinite(beat);
        }
        return false;
    }

    // The same report `frames` frames later at sampleRate: a running
    // transport moves on at its tempo, and the bar start follows the bar lines
    // it passes. A stopped transport stays where it is.
    HostTimeInfo advancedBy(double frames, double sampleRate) const {
        HostTimeInfo next = *this;
        if (!transportRunning || frames == 0.0) return next;
        if (next.samplePosition >= 0.0) next.samplePosition += frames;
        // Along a ramp the tempo moves on linearly; the beats follow its mean.
        const double endTempo = tempo + tempoIncrement * frames;
        if (tempoIncrement != 0.0 && endTempo > 0.0) next.tempo = endTempo;
        if (next.hasBeatPosition && tempo > 0.0 && sampleRate > 0.0) {
            next.beatPosition += frames * 0.5 * (tempo + next.tempo) / (60.0 * sampleRate);
            if (next.hasBarStart) {
                const double bar = barLengthBeats();
                const double bars = std::floor((next.beatPosition - next.barStartBeats) / bar);
                if (bars >= 1.0 && bars < 1e9) next.barStartBeats += bars * bar;
            }
        }
        return next;
    }
};
