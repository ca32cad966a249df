#include <climits>

#include "PatternSequencer.h"
#include "Rounding.h"

namespace {
constexpr int32_t kHeld = INT_MAX; // gate countdown while a note slides on
// Longest count the clock stores; only reached with absurd host tempi.
constexpr double kMaxFrames = 1e9;

int32_t toFrames(double x) {
    return static_cast<int32_t>(x < kMaxFrames ? x : kMaxFrames);
}
} // namespace

double PatternSequencer::stepLength() const {
    const double t = clockTempo();
    if (!(t > 0.0)) return 0.0;
    return (60.0 / t) * 0.25 * sequencerRate;
}

void PatternSequencer::playStep(NoteTarget& voice, int baseNote) {
    // A host may report a tempo of zero or less; then the clock holds the
    // current step instead of dividing by zero.
    const double x = stepLength();
    if (x <= 0.0) return;
    double n = roundHalfUp(x);
    double e = (n - x) + stepTimingError;
    if (e < -0.5) {
        e += 1.0;
        n += 1.0;
    } else if (e >= 0.5) {
        e -= 1.0;
        n -= 1.0;
    }
    stepTimingError = e;
    samplesToNextStep = toFrames(n);

    const int p = currentPattern;
    if (!validPattern(p)) return;
    const Pattern& pat = pattern(p);
    constexpr int count = Pattern::kSteps;
    if (stepIndex < 0 || stepIndex >= count) stepIndex = 0;
    const Step& s = pat.steps[static_cast<size_t>(stepIndex)];
    const bool gate = s.gate;
    const bool accent = s.accent;
    const bool slide = s.slide;
    const int key = s.key;
    const int octave = s.octave;
    stepIndex = (stepIndex + 1) % count;

    if (!gate || baseNote == -1) return; // a rest leaves the gate running
    int note = key + 12 * octave + baseNote;
    note = note < 0 ? 0 : (note > 127 ? 127 : note);
    if (slideNext)
        voice.glideToNote(note, accent);
    else
        voice.startNote(note, accent);

    const bool nextGate = pat.steps[static_cast<size_t>(stepIndex)].gate;
    if (slide && nextGate) {
        gateCountdown = kHeld; // held into the next step, which glides
        slideNext = true;
    } else {
        const double g = (Pattern::kGateLength * sequencerRate) * ((60.0 / clockTempo()) * 0.25);
        gateCountdown = toFrames(roundHalfUp(g));
        slideNext = false;
    }
}

void PatternSequencer::selectPatternFromNote(int key) {
    if (key < 48 || key > 71) return;
    currentPattern = key - 48;
    gridDirty = true;
}

void PatternSequencer::start() {
    sequencerRunning = true;
    samplesToNextStep = -1;
    stepIndex = 0;
    stepTimingError = 0.0;
    gateCountdown = 2147483647;
    slideNext = false;
}
