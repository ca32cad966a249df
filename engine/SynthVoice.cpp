/*
 * Produces a monophonic synth line one host sample at a time. Note calls set targets for pitch,
 * accent, decay and release; renderSample() then steps the glide and envelopes towards them and
 * takes four oversampled oscillator values through the filter down to one output sample. Most
 * settings are stored or handed to a part, while the drive rebuilds a spare copy of table B that
 * the renderer picks up at its next sample. The output stays at zero until a note or sequencer
 * call clears awaitingFirstNote_.
 */
#include "SynthVoice.h"

#include <cmath>
#include <memory>

#include "DspConstants.h"

namespace {
constexpr double kSemitoneExponent = 0.05776226504666211;  // ln 2 / 12
constexpr double kKeyZeroPerTuning = 0.018581361171917516; // 8.175798915643707 / 440

// A part back to how it was constructed.
template <class T> void renew(T& part) {
    // Rebuilding in place keeps the part's address and does not need the type to be assignable.
    std::destroy_at(&part);
    std::construct_at(&part);
}
} // namespace

SynthVoice::SynthVoice() {
    setUp();
}

// The tables are not renewed, which keeps their memory; setUp() gives them their settings again.
// In-class initialisers do not run here, so a plain member added to the header needs its own line
// below. Renewing the oscillator drops its table pointers, which setUp() attaches again.
void SynthVoice::restart() {
    renew(oscillator_);
    renew(filter_);
    renew(feedbackHighPass_);
    renew(ampEnvelope_);
    renew(decayEnvelope_);
    renew(glide_);
    renew(ampSmoother_);
    renew(accentSmoother_);
    renew(oscHighPass_);
    renew(outHighPass_);
    renew(allPass_);
    renew(notch_);
    renew(decimator_);
    renew(cutoffMod_);
    renew(heldNotes_);
    // The values' initialisers in SynthVoice.h.
    tuning_ = 440.0;
    targetPitch_ = 440.0;
    volumeGain_ = 1.0;
    accentAmount_ = 0.0;
    accentLevel_ = 0.0;
    normalDecay_ = 1000.0;
    accentDecay_ = 200.0;
    normalRelease_ = 1.0;
    accentRelease_ = 50.0;
    baseNote_ = -1;
    awaitingFirstNote_ = true;
    shapedDrive_ = BandLimitedTable::defaultDrive();
    shapedOffset_ = 4.37;
    shapedPhaseShift_ = 180.0;
    setUp();
}

void SynthVoice::setUp() {
    // Tables are silent until their shape changes from code 0, which generates them.
    oscillator_.setTables(&tableA_, &tableB_.current());
    tableA_.setShape(static_cast<int32_t>(WaveShape::Saw));
    // All three slots need the shape, and further down the width, because regenerateTableB() sets
    // neither and any slot can become the one being played.
    tableB_.forEachSlot([](BandLimitedTable& t) {
        // A restarted voice's slots hold the settings of a later generation.
        t.drive = BandLimitedTable::defaultDrive();
        t.offset = 4.37;
        t.phaseShift = 180.0;
        t.setShape(static_cast<int32_t>(WaveShape::ShapedSquare));
    });

    feedbackHighPass_.setKind(OnePoleSection::Kind::HighPass);
    feedbackHighPass_.setCutoff(150.0);

    ampEnvelope_.setAttackTime(0.0);
    ampEnvelope_.setDecayTime(1230.0);
    ampEnvelope_.setSustain(0.0);
    ampEnvelope_.setReleaseTime(0.5);
    decayEnvelope_.setTime(200.0);
    glide_.setTime(60.0);
    accentSmoother_.setTime(15.0);

    ampSmoother_.setKind(BiquadSection::Kind::LowPass);
    ampSmoother_.setFrequency(200.0);
    ampSmoother_.setQ(0.7071067811865476);

    // The filter gets its fitted coefficients at 44100 Hz here; the rate change below
    // then leaves the interim ones in force until the first cutoff update.
    filter_.filterReset();
    setSampleRate(44100.0);

    tableA_.width = 0.5;
    tableA_.generate();
    tableB_.forEachSlot([](BandLimitedTable& t) {
        t.width = 0.5;
        t.generate();
    });

    oscHighPass_.setKind(OnePoleSection::Kind::HighPass);
    oscHighPass_.setCutoff(44.486);
    outHighPass_.setKind(OnePoleSection::Kind::HighPass);
    outHighPass_.setCutoff(24.167);
    allPass_.setKind(OnePoleSection::Kind::AllPass);
    allPass_.setCutoff(14.008);
    notch_.setKind(BiquadSection::Kind::Notch);
    notch_.setFrequency(7.5164);
    notch_.setBandwidth(4.7);
}

// Parts that step once per output sample get the host rate; those inside the four-sample loop get
// four times that, 192000 for a host at 48000. The oscillator is the exception: it multiplies by
// four itself, so giving it oversampledRate would play two octaves low.
void SynthVoice::setSampleRate(double hostRate) {
    decayEnvelope_.setRate(hostRate);
    ampEnvelope_.setRate(hostRate);
    glide_.setRate(hostRate);
    accentSmoother_.setRate(hostRate);
    ampSmoother_.setRate(hostRate);
    outHighPass_.setRate(hostRate);
    allPass_.setRate(hostRate);
    notch_.setRate(hostRate);

    const double oversampledRate = 4.0 * hostRate;
    oscillator_.setSampleRate(hostRate);
    oscHighPass_.setRate(oversampledRate);
    filter_.setFilterRate(oversampledRate);
    feedbackHighPass_.setRate(oversampledRate);
}

void SynthVoice::resetForPlayback(double hostRate) {
    setSampleRate(hostRate);
    filter_.filterReset();
    ampEnvelope_.setSustain(std::exp(-6.907755278982137)); // 0.001

    // Table B back to the default drive (whatever "Drive" says), the offset and a
    // rotation of 189 degrees, regenerated after each of the three.
    shapedDrive_ = std::exp(4.2482694965740135);
    regenerateTableB();
    shapedOffset_ = 4.37;
    regenerateTableB();
    shapedPhaseShift_ = 189.0;
    regenerateTableB();

    oscHighPass_.setCutoff(44.5);
    feedbackHighPass_.setCutoff(150.0);
    outHighPass_.setCutoff(24.0);
}

// The slot handed out may be older than the last published one, so all three settings are written
// each time. Offset and phase are plain assignments and go first, so that setDrive() finds them in
// place.
void SynthVoice::regenerateTableB() {
    BandLimitedTable& table = tableB_.writable();
    table.offset = shapedOffset_;
    table.phaseShift = shapedPhaseShift_;
    table.setDrive(shapedDrive_);
    tableB_.publish();
}

void SynthVoice::setCutoff(double hz) {
    cutoffMod_.setBaseCutoff(hz);
}
void SynthVoice::setResonance(double percent) {
    filter_.setResonance(percent);
}
// Only exactly 1.0 selects table B; any other value, 0.5 included, selects table A.
void SynthVoice::setWaveform(double value) {
    oscillator_.setBlend(value == 1.0 ? 1.0 : 0.0);
}
// A sounding note keeps its pitch: the new tuning counts from the next keyPitch() call.
void SynthVoice::setTuning(double hz) {
    tuning_ = hz;
}
void SynthVoice::setEnvMod(double percent) {
    cutoffMod_.setEnvMod(percent);
}
// Takes effect when applyAccent() next runs for an unaccented note, not on the decay in progress.
void SynthVoice::setDecay(double ms) {
    normalDecay_ = ms;
}
void SynthVoice::setAccent(double percent) {
    accentAmount_ = percent * 0.01;
}
void SynthVoice::setVolume(double db) {
    volumeGain_ = std::exp(db * dsp::kDbToExponent);
}

void SynthVoice::setDrive(double db) {
    shapedDrive_ = std::exp(db * dsp::kDbToExponent);
    regenerateTableB();
}

void SynthVoice::applySetting(VoiceSetting setting, double value) {
    switch (setting) {
    case VoiceSetting::Cutoff:
        return setCutoff(value);
    case VoiceSetting::Resonance:
        return setResonance(value);
    case VoiceSetting::Waveform:
        return setWaveform(value);
    case VoiceSetting::Tuning:
        return setTuning(value);
    case VoiceSetting::EnvMod:
        return setEnvMod(value);
    case VoiceSetting::Decay:
        return setDecay(value);
    case VoiceSetting::Accent:
        return setAccent(value);
    case VoiceSetting::Volume:
        return setVolume(value);
    }
}

// With tuning 440, key 0 gives 8.1758 Hz; key 69 multiplies that by exp(69 * ln 2 / 12), about
// 53.82, which gives 440. The key is not range-checked.
double SynthVoice::keyPitch(int key) const {
    return std::exp(key * kSemitoneExponent) * tuning_ * kKeyZeroPerTuning;
}

// The list is emptied before endNote(), which would otherwise glide to a held key instead of
// releasing the envelope.
void SynthVoice::releaseAllKeys() {
    heldNotes_.clear();
    endNote();
    baseNote_ = -1;
}

void SynthVoice::followSequencer(int key) {
    // Runs before baseNote_ is overwritten, because with keys still held endNote() computes its
    // pitch from the old base, not from -1.
    if (key < 0) endNote();
    baseNote_ = key;
    awaitingFirstNote_ = false;
}

void SynthVoice::handleNote(int key, int velocity) {
    // Keys outside 0..127 are listed, and matched on release, as 64.
    const int listed = (key >= 0 && key <= 127) ? key : 64;
    if (velocity != 0) {
        // Velocity 99 plays plain, 100 accented.
        const bool accent = velocity >= 100;
        if (heldNotes_.empty())
            startNote(key, accent);
        else
            glideToNote(key, accent); // legato: no retrigger
        baseNote_ = key;
        heldNotes_.pushFront(listed);
    } else {
        // One release removes every entry of that key, so a key pressed twice does not stay held.
        heldNotes_.removeAll(listed);
        // Must precede endNote(), which reads baseNote_. With 60 and then 64 held, releasing 64
        // leaves 60 in front and the pitch glides back to it; releasing 60 instead leaves the
        // target at 64.
        baseNote_ = heldNotes_.empty() ? -1 : heldNotes_.front();
        endNote();
    }
    awaitingFirstNote_ = false;
}

void SynthVoice::applyAccent(bool accent) {
    const double decay = accent ? accentDecay_ : normalDecay_;
    accentLevel_ = accent ? accentAmount_ : 0.0;
    // A decay of 0.001 or less is not passed on, so the envelope keeps the time of the previous
    // note.
    if (decay > 0.001) decayEnvelope_.setTime(decay);
    ampEnvelope_.setReleaseTime(accent ? accentRelease_ : normalRelease_);
}

void SynthVoice::startNote(int key, bool accent) {
    if (awaitingFirstNote_) {
        // The very first note starts from clean filter and output states.
        oscillator_.resetPhase();
        feedbackHighPass_.clear();
        filter_.clear();
        oscHighPass_.clear();
        outHighPass_.clear();
        allPass_.clear();
        notch_.clear();
        decimator_.clear();
        ampSmoother_.clear();
    }
    // Sets the decay time and accent level before the envelopes start below.
    applyAccent(accent);
    targetPitch_ = keyPitch(key);
    // Puts the glide on its target, so a new note starts at its own pitch instead of sliding from
    // the last one.
    glide_.setValue(targetPitch_);
    decayEnvelope_.restart();
    ampEnvelope_.start();
    awaitingFirstNote_ = false;
}

// Moves only the target, so the pitch slides there while both envelopes run on; a changed accent
// still alters the decay time and level within the sounding note.
void SynthVoice::glideToNote(int key, bool accent) {
    targetPitch_ = keyPitch(key);
    applyAccent(accent);
    awaitingFirstNote_ = false;
}

// The accent is left alone, so after gliding back the held key sounds with the accent of the note
// just released.
void SynthVoice::endNote() {
    if (!heldNotes_.empty())
        targetPitch_ = keyPitch(baseNote_); // glide back to the key still held
    else
        ampEnvelope_.release();
}

double SynthVoice::renderSample() {
    // Returns before any part is stepped, so no state advances while waiting.
    if (awaitingFirstNote_) return 0.0;
    oscillator_.setTableB(&tableB_.acquire());

    oscillator_.setFrequency(glide_.step(targetPitch_));
    const double e = decayEnvelope_.step();
    // Without accent the smoother heads for 0, so an earlier accent fades from the cutoff rather
    // than stopping at once.
    const double accent = accentSmoother_.step(accentLevel_ > 0.0 ? e : 0.0);
    filter_.updateCutoff(cutoffMod_.cutoff(e, accent, accentLevel_));

    double level = ampEnvelope_.step();
    // While the gate is open the decay envelope adds to the level: 0.45 * e for a plain note, 2.45
    // * e at an accent level of 0.5. This part drops out at once on release, and ampSmoother_
    // rounds off the step.
    if (ampEnvelope_.gateOn()) level += (0.45 + 4.0 * accentLevel_) * e;
    const double amplitude = ampSmoother_.step(level);

    // Four sub-samples at the oversampled rate, each stage over all four at once; only
    // the last one's output is kept.
    std::array<double, AntiAliasDecimator::kFactor> sub;
    oscillator_.render(sub);
    OnePoleSection oscHighPass = oscHighPass_; // a local copy keeps its state in registers
    _Pragma("GCC unroll 4") for (double& x : sub) {
        x = oscHighPass.step(-x);
    }
    // Without this write-back the next sample would start from stale filter state.
    oscHighPass_ = oscHighPass;
    filter_.process(sub, feedbackHighPass_);
    double s = decimator_.decimate(sub);

    // These three run after decimation, once per output sample, which is why setSampleRate() gives
    // them the host rate.
    s = allPass_.step(s);
    s = outHighPass_.step(s);
    s = notch_.step(s);
    return amplitude * s * volumeGain_;
}
