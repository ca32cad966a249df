#pragma once

#include "AmpEnvelope.h"
#include "AntiAliasDecimator.h"
#include "BandLimitedTable.h"
#include "BiquadSection.h"
#include "CutoffModulation.h"
#include "DecayEnvelope.h"
#include "HeldNotes.h"
#include "LadderFilter.h"
#include "NoteTarget.h"
#include "OnePoleSection.h"
#include "Smoother.h"
#include "TableOscillator.h"
#include "TripleBuffer.h"

// The sound parameters that applySetting() routes to their setters ("Drive" is not
// among them: setDrive() is meant for the user-interface thread).
enum class VoiceSetting { Cutoff, Resonance, Waveform, Tuning, EnvMod, Decay, Accent, Volume };

// The monophonic voice: wavetable oscillator, resonant filter, envelopes with accent
// and glide, and the output stage that brings the four-times oversampled signal back
// to the host rate, and the keys held on a keyboard. The pattern sequencer that
// plays it belongs to the instrument.
//
// Threads: renderSample() and the note operations run on the audio thread. setDrive()
// may run on another thread at the same time (table B is regenerated into a spare
// table and published between samples); only one thread may call it at a time, and
// not concurrently with resetForPlayback(). Every other setter changes values that
// renderSample() reads together, so the owner must call them on the audio thread
// between samples (applySetting() takes them by id for a queue) or while no audio runs.
class SynthVoice final : public NoteTarget {
public:
    SynthVoice();
    SynthVoice(const SynthVoice&) = delete;
    SynthVoice& operator=(const SynthVoice&) = delete;

    // Back to a newly constructed voice, keeping its tables' memory (a fuzzer
    // starts every input from here without building a voice again). While
    // no audio runs.
    void restart();

    void setSampleRate(double hostRate);
    // Before every start of the audio stream, while no audio runs.
    void resetForPlayback(double hostRate);

    void setCutoff(double hz);
    void setResonance(double percent);
    void setWaveform(double value);
    void setTuning(double hz);
    void setEnvMod(double percent);
    void setDecay(double ms);
    void setAccent(double percent);
    void setVolume(double db);
    void setDrive(double db);
    void applySetting(VoiceSetting setting, double value);

    // A key from a keyboard ("Midi Play"): the first key starts a note, further
    // keys glide to theirs (legato), velocity 0 releases the key and returns
    // to the newest key still held.
    void handleNote(int key, int velocity);
    // Forgets every held key and ends the note (a mode switch asked for it).
    void releaseAllKeys();
    // The pattern sequencer plays from `key` as its transpose base; -1: it
    // stopped, and the note ends. Sounds nothing by itself.
    void followSequencer(int key);
    void startNote(int key, bool accent) override;
    void glideToNote(int key, bool accent) override;
    void endNote() override;
    double renderSample();

    // tuning * 2^((key - 69) / 12)
    double keyPitch(int key) const;

    // Key of the current keyboard note and transpose base of the sequencer; -1 = none.
    int baseNote() const { return baseNote_; }
    void setBaseNote(int key) { baseNote_ = key; }
    bool awaitingFirstNote() const { return awaitingFirstNote_; }

    // Inspection.
    const HeldNotes& heldNotes() const { return heldNotes_; }
    double tuning() const { return tuning_; }
    double targetPitch() const { return targetPitch_; }
    double volumeGain() const { return volumeGain_; }
    double baseCutoff() const { return cutoffMod_.baseCutoff(); }
    double envMod() const { return cutoffMod_.envMod(); }
    double envModOffset() const { return cutoffMod_.offset(); }
    double envModScale() const { return cutoffMod_.scale(); }
    double accentAmount() const { return accentAmount_; }
    double accentLevel() const { return accentLevel_; }
    double normalDecay() const { return normalDecay_; }
    const TableOscillator& oscillator() const { return oscillator_; }
    const LadderFilter& filter() const { return filter_; }
    const OnePoleSection& feedbackHighPass() const { return feedbackHighPass_; }
    const AmpEnvelope& ampEnvelope() const { return ampEnvelope_; }
    const DecayEnvelope& decayEnvelope() const { return decayEnvelope_; }
    const Smoother& glide() const { return glide_; }
    const BiquadSection& ampSmoother() const { return ampSmoother_; }
    const OnePoleSection& oscHighPass() const { return oscHighPass_; }
    const OnePoleSection& outHighPass() const { return outHighPass_; }
    const OnePoleSection& allPass() const { return allPass_; }
    const BiquadSection& notch() const { return notch_; }
    const AntiAliasDecimator& decimator() const { return decimator_; }
    const BandLimitedTable& tableA() const { return tableA_; }
    // Reader side: picks up the newest table B, so call it where renderSample() runs.
    const BandLimitedTable& currentTableB() { return tableB_.acquire(); }

private:
    // The constructor's settings of the parts and tables.
    void setUp();
    void applyAccent(bool accent);
    void regenerateTableB();

    BandLimitedTable tableA_;
    TripleBuffer<BandLimitedTable> tableB_;
    TableOscillator oscillator_;
    LadderFilter filter_;
    OnePoleSection feedbackHighPass_;
    AmpEnvelope ampEnvelope_;
    DecayEnvelope decayEnvelope_;
    Smoother glide_;
    BiquadSection ampSmoother_;
    Smoother accentSmoother_;
    OnePoleSection oscHighPass_;
    OnePoleSection outHighPass_;
    OnePoleSection allPass_;
    BiquadSection notch_;
    AntiAliasDecimator decimator_;

    double tuning_ = 440.0;
    double targetPitch_ = 440.0;
    double volumeGain_ = 1.0;
    CutoffModulation cutoffMod_; // baseCutoff, envMod and the constants derived from them
    double accentAmount_ = 0.0;
    double accentLevel_ = 0.0;
    double normalDecay_ = 1000.0;
    double accentDecay_ = 200.0;
    double normalRelease_ = 1.0;
    double accentRelease_ = 50.0;
    int baseNote_ = -1;
    bool awaitingFirstNote_ = true;
    HeldNotes heldNotes_;

    // Settings of table B's shaped square, owned by the thread that regenerates it.
    double shapedDrive_ = BandLimitedTable::defaultDrive();
    double shapedOffset_ = 4.37;
    double shapedPhaseShift_ = 180.0;
};
