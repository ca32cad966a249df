/*
 * Drives a complete monophonic voice through note events, settings and rendering, and reads its
 * internal parts to see what each call changed. A key event updates the held-key list, base note
 * and target pitch, and starts, re-aims or releases the note; rendering then advances the
 * oscillator, filter and envelopes. Nothing advances until the first event arrives. Many checks
 * depend on whether a sample has been rendered since the event, because some values are set at the
 * event and others move only with samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "DspConstants.h"
#include "SynthVoice.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

void expectRelative(double actual, double expected, double tol = 1e-12) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * tol);
}

// Equal temperament with key 69 at the reference: key 60 at a reference of 450 Hz is 450 *
// 2^(-9/12), about 267.6 Hz.
double pitch(double reference, int key) {
    return reference * std::pow(2.0, (key - 69) / 12.0);
}

class Voice : public ::testing::Test {
protected:
    void render(int samples) {
        for (int i = 0; i < samples; ++i)
            last = v.renderSample();
    }

    // Must be declared before v, because members are initialised in declaration order and v binds
    // to the object created here.
    std::unique_ptr<SynthVoice> voice = std::make_unique<SynthVoice>();
    SynthVoice& v = *voice;
    double last = 0.0;
};

TEST_F(Voice, ConstructionState) {
    EXPECT_EQ(v.tuning(), 440.0);
    EXPECT_EQ(v.targetPitch(), 440.0);
    EXPECT_EQ(v.volumeGain(), 1.0);
    EXPECT_EQ(v.baseCutoff(), 1000.0);
    EXPECT_EQ(v.envMod(), 25.0);
    EXPECT_NEAR(v.envModScale(), 1.81, 0.005);
    EXPECT_NEAR(v.envModOffset(), 0.322, 0.0005);
    EXPECT_EQ(v.accentAmount(), 0.0);
    EXPECT_EQ(v.normalDecay(), 1000.0);
    // -1 stands for no base note.
    EXPECT_EQ(v.baseNote(), -1);
    EXPECT_TRUE(v.awaitingFirstNote());
    EXPECT_TRUE(v.heldNotes().empty());

    // Oversampled blocks at 176400 Hz, host-rate blocks at 44100 Hz.
    EXPECT_EQ(v.oscillator().rate(), 176400.0);
    EXPECT_EQ(v.filter().rate(), 176400.0);
    EXPECT_EQ(v.feedbackHighPass().rate(), 176400.0);
    EXPECT_EQ(v.oscHighPass().rate(), 176400.0);
    EXPECT_EQ(v.outHighPass().rate(), 44100.0);
    // These corner frequencies apply from construction. resetForPlayback installs 44.5 Hz and 24
    // Hz in place of 44.486 Hz and 24.167 Hz.
    expectRelative(v.oscHighPass().a1(), std::exp(-kTwoPi * 44.486 / 176400.0));
    expectRelative(v.outHighPass().a1(), std::exp(-kTwoPi * 24.167 / 44100.0));
    expectRelative(v.feedbackHighPass().a1(), std::exp(-kTwoPi * 150.0 / 176400.0));
    expectRelative(v.glide().coefficient(), std::exp(-1.0 / 2646.0));
    // The envelope still has its own 200 ms (8820 samples), not the 1000 ms of normalDecay,
    // because a decay setting reaches the envelope only when a key is handled.
    expectRelative(v.decayEnvelope().coefficient(), std::exp(-1.0 / 8820.0));
    EXPECT_EQ(v.ampEnvelope().sustain(), 0.0);

    // The filter leaves construction with the interim coefficients of the rate change.
    const double w = 1000.0 * kTwoPi / 176400.0;
    expectRelative(v.filter().coeffG(), 1.0 - std::exp(-w));
    EXPECT_EQ(v.filter().feedbackGain(), 0.0);
    EXPECT_EQ(v.filter().outputGain(), 1.0);

    EXPECT_EQ(v.tableA().shape(), static_cast<int32_t>(WaveShape::Saw));
    const BandLimitedTable& b = v.currentTableB();
    EXPECT_EQ(b.shape(), static_cast<int32_t>(WaveShape::ShapedSquare));
    EXPECT_EQ(b.phaseShift, 180.0);
    // The rotated square changes sign between entries 960 and 961, which fixes the position of its
    // edge.
    EXPECT_GT(b.prototype()[960], 0.0);
    EXPECT_LT(b.prototype()[961], 0.0);
}

TEST_F(Voice, SilentAndFrozenBeforeTheFirstNote) {
    // Exact zeros are expected, and the state checked afterwards shows that the render calls left
    // every part where it was.
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(v.renderSample(), 0.0);
    EXPECT_EQ(v.glide().value(), 0.0);
    EXPECT_EQ(v.decayEnvelope().value(), 1.0);
    EXPECT_EQ(v.ampEnvelope().level(), 0.0);
    EXPECT_EQ(v.oscillator().phase(), 0.0);
}

TEST_F(Voice, NoteOffAsFirstEventRendersSilently) {
    // Velocity 0 is a note-off. Even so it ends the wait for the first note, so the voice runs
    // with its gate closed and the output is bounded rather than exactly 0.
    v.handleNote(60, 0);
    EXPECT_FALSE(v.awaitingFirstNote());
    EXPECT_FALSE(v.ampEnvelope().gateOn());
    for (int i = 0; i < 4410; ++i)
        ASSERT_LT(std::fabs(v.renderSample()), 1e-20);
    EXPECT_GT(v.oscillator().phase(), 0.0) << "the voice runs";
}

TEST_F(Voice, VelocityHundredIsAccentedAndNinetyNineIsNot) {
    struct Case {
        int velocity;
        double accentLevel, decayTime, releaseTime, firstLevel;
    };
    // An accented key replaces the decay setting of 400 ms with 200 ms and lengthens the release
    // from 1 ms to 50 ms. Both levels contain the envelope's 1 and a gate boost of 0.45; accent at
    // 50 % adds another 2.
    const Case cases[] = {{100, 0.5, 200.0, 50.0, 1.0 + 0.45 + 2.0}, {99, 0.0, 400.0, 1.0, 1.45}};
    for (const Case& c : cases) {
        // A new voice per case, because only the first note clears the smoother, and the level
        // check relies on that cleared state.
        auto fresh = std::make_unique<SynthVoice>();
        fresh->setAccent(50.0);
        fresh->setDecay(400.0);
        fresh->handleNote(60, c.velocity);
        EXPECT_EQ(fresh->accentLevel(), c.accentLevel) << c.velocity;
        EXPECT_EQ(fresh->decayEnvelope().time(), c.decayTime) << c.velocity;
        EXPECT_EQ(fresh->ampEnvelope().releaseTime(), c.releaseTime) << c.velocity;
        // First sample: envelope 1 plus the gate boost, into the cleared amplitude smoother.
        fresh->renderSample();
        const BiquadSection& smoother = fresh->ampSmoother();
        // With empty history the smoother returns b0 * level plus the guard constant, so undoing
        // both recovers the level that was fed in.
        expectRelative((smoother.lastOutput() - dsp::kDenormalGuard) / smoother.b0(), c.firstLevel);
    }
}

TEST_F(Voice, ReleaseDropsTheGateBoostAtOnce) {
    v.handleNote(60, 64);
    render(100);
    v.handleNote(60, 0);
    EXPECT_FALSE(v.ampEnvelope().gateOn());
    // The level fed to the smoother is now the release segment alone.
    const double y1 = v.ampSmoother().lastOutput();
    // The copy holds the smoother's state before the sample. Replaying it with the bare envelope
    // level must match exactly, which would fail if any gate boost were still added.
    const BiquadSection before = v.ampSmoother();
    render(1);
    const double level = v.ampEnvelope().level();
    BiquadSection replay = before;
    EXPECT_EQ(replay.step(level), v.ampSmoother().lastOutput());
    EXPECT_NE(v.ampSmoother().lastOutput(), y1);
}

TEST_F(Voice, TuningAndReturnToAHeldKeyAtTheSameTuning) {
    v.setTuning(450.0);
    v.handleNote(60, 64);
    const double pressed = v.targetPitch();
    expectRelative(pressed, pitch(450.0, 60));
    // The first note sets the glide straight to its pitch, while the later keys only move the
    // target.
    expectRelative(v.glide().value(), pitch(450.0, 60));
    render(10);
    v.handleNote(64, 64);
    expectRelative(v.targetPitch(), pitch(450.0, 64));
    render(5000);
    // Read before the key is lifted, as the starting point for measuring how far the glide gets.
    const double from = v.glide().value();
    v.handleNote(64, 0);
    // Lifting the newest key falls back to the one still held, and the gate stays on, so only the
    // pitch moves.
    EXPECT_EQ(v.baseNote(), 60);
    // Back to the pitch the key had when pressed, not to its 440 Hz pitch.
    EXPECT_EQ(v.targetPitch(), pressed);
    EXPECT_TRUE(v.ampEnvelope().gateOn());
    render(2646); // 60 ms
    // The glide runs in Hz with a 60 ms time constant, so after 2646 samples it has covered 1 -
    // 1/e, about 63 %, of the distance.
    const double covered = (from - v.glide().value()) / (from - pressed);
    EXPECT_NEAR(covered, 1.0 - std::exp(-1.0), 1e-9);
}

TEST_F(Voice, ReturnToAHeldKeyFollowsATuningChangedMeanwhile) {
    v.setTuning(450.0);
    v.handleNote(60, 64);
    v.handleNote(64, 64);
    v.setTuning(430.0);
    v.handleNote(64, 0);
    // The fallback pitch is worked out with the tuning now in force: 430 * 2^(-9/12) is about
    // 255.7 Hz.
    expectRelative(v.targetPitch(), pitch(430.0, 60));
}

TEST_F(Voice, LegatoKeyChangesTimesButNeverRetriggers) {
    v.setAccent(80.0);
    v.handleNote(60, 64);
    render(1000);
    // Taken before the second key. No sample is rendered between, so any difference afterwards
    // would mean that the key itself restarted an envelope.
    const double elapsed = v.ampEnvelope().elapsed();
    const double decay = v.decayEnvelope().value();
    v.handleNote(67, 127);
    EXPECT_EQ(v.ampEnvelope().elapsed(), elapsed);
    EXPECT_EQ(v.decayEnvelope().value(), decay);
    EXPECT_TRUE(v.ampEnvelope().gateOn());
    EXPECT_EQ(v.accentLevel(), 0.8);
    // Velocity 127 is accented, so the sounding note takes the accented decay and release times
    // while its envelopes run on from where they were.
    EXPECT_EQ(v.decayEnvelope().time(), 200.0);
    EXPECT_EQ(v.ampEnvelope().releaseTime(), 50.0);
    EXPECT_EQ(v.heldNotes().size(), 2);
    // The newest key is at the front.
    EXPECT_EQ(v.heldNotes().front(), 67);
}

TEST_F(Voice, KeyPressedTwiceIsGoneAfterOneRelease) {
    v.handleNote(60, 64);
    v.handleNote(60, 64);
    EXPECT_EQ(v.heldNotes().size(), 2);
    // One release removes every copy of the key, not just the latest, so the list is empty and the
    // note ends.
    v.handleNote(60, 0);
    EXPECT_TRUE(v.heldNotes().empty());
    EXPECT_EQ(v.baseNote(), -1);
    EXPECT_FALSE(v.ampEnvelope().gateOn());
}

TEST_F(Voice, KeysOutsideTheMidiRangeAreListedAs64) {
    v.handleNote(200, 64);
    // The base note and the pitch keep the number as given, and only the list entry is replaced by
    // 64.
    EXPECT_EQ(v.baseNote(), 200);
    EXPECT_EQ(v.heldNotes().front(), 64);
    expectRelative(v.targetPitch(), pitch(440.0, 200));
    v.handleNote(-5, 64);
    EXPECT_EQ(v.heldNotes().size(), 2);
    v.handleNote(300, 0); // matched as 64: removes both
    EXPECT_TRUE(v.heldNotes().empty());
}

TEST_F(Voice, SettingsForTheNextNoteLeaveTheSoundingNoteAlone) {
    v.setDecay(500.0);
    v.handleNote(60, 64);
    const double target = v.targetPitch();
    // Changed after the note began. Decay time, accent level and target pitch were fixed when the
    // key was handled, so they must not move.
    v.setDecay(1500.0);
    v.setAccent(100.0);
    v.setTuning(470.0);
    render(10);
    EXPECT_EQ(v.decayEnvelope().time(), 500.0);
    EXPECT_EQ(v.accentLevel(), 0.0);
    EXPECT_EQ(v.targetPitch(), target);
    // Resonance acts at once, the cutoff from the next sample.
    v.setResonance(100.0);
    EXPECT_EQ(v.filter().resonance(), 1.0);
    const double cutoff = v.filter().cutoff();
    v.setCutoff(2000.0);
    render(1);
    // The base cutoff doubles from 1000 Hz to 2000 Hz, which outweighs the envelope's small fall
    // over one sample.
    EXPECT_GT(v.filter().cutoff(), cutoff);
}

TEST_F(Voice, VolumeAndWaveformSwitch) {
    v.setVolume(-75.0);
    // The setting is in decibels: 10^(-75/20) = 10^-3.75, about 1.778e-4.
    expectRelative(v.volumeGain(), 1.7782794100389232e-4);
    v.setVolume(0.0);
    EXPECT_EQ(v.volumeGain(), 1.0);
    v.setWaveform(1.0);
    EXPECT_EQ(v.oscillator().blend(), 1.0);
    // A setting of exactly 0.5 still selects the first waveform.
    v.setWaveform(0.5);
    EXPECT_EQ(v.oscillator().blend(), 0.0);
    v.applySetting(VoiceSetting::Waveform, 1.0);
    EXPECT_EQ(v.oscillator().blend(), 1.0);
    v.applySetting(VoiceSetting::Volume, -6.0);
    expectRelative(v.volumeGain(), std::pow(10.0, -6.0 / 20.0));
}

TEST_F(Voice, ReleasingAllKeysEmptiesHeldNotesAndTheNextKeyStartsANewNote) {
    v.handleNote(60, 64);
    v.handleNote(64, 64);
    render(500);
    // The gate may have been open with two keys down, so the next key must not be treated as
    // legato.
    v.releaseAllKeys();
    EXPECT_TRUE(v.heldNotes().empty());
    EXPECT_EQ(v.baseNote(), -1);
    v.handleNote(67, 64);
    ASSERT_EQ(v.heldNotes().size(), 1);
    EXPECT_EQ(v.heldNotes().front(), 67);
    // The list was empty when the key arrived, so it started a new note.
    EXPECT_EQ(v.decayEnvelope().value(), v.decayEnvelope().restartValue());
    // No sample has been rendered since the key, so both envelopes still show their starting
    // values.
    EXPECT_EQ(v.ampEnvelope().elapsed(), 0.0);
}

TEST_F(Voice, FollowingTheSequencerSoundsNothingAndItsStopEndsTheNote) {
    // This ends the wait for the first note and records the base note but opens no gate. The sound
    // comes from a separate startNote, and -1 closes the gate again.
    v.followSequencer(40);
    EXPECT_FALSE(v.awaitingFirstNote());
    EXPECT_EQ(v.baseNote(), 40);
    EXPECT_TRUE(v.heldNotes().empty()) << "the key sounds nothing by itself";
    EXPECT_FALSE(v.ampEnvelope().gateOn());

    v.startNote(52, false); // as the clock would
    EXPECT_TRUE(v.ampEnvelope().gateOn());
    v.followSequencer(-1);
    EXPECT_EQ(v.baseNote(), -1);
    EXPECT_FALSE(v.ampEnvelope().gateOn());
}

TEST_F(Voice, OnlyTheFirstNoteResetsPhaseAndStates) {
    v.startNote(45, false);
    EXPECT_EQ(v.oscillator().phase(), 0.0);
    render(777);
    const double phase = v.oscillator().phase();
    // The second note arrives with the voice running. Keeping the oscillator phase and filter
    // stages avoids a jump in the waveform.
    v.startNote(45, false);
    EXPECT_EQ(v.oscillator().phase(), phase);
    EXPECT_NE(v.filter().stage(3), 0.0);
}

TEST_F(Voice, ResetForPlaybackAtANewRate) {
    // Moves the drive away from its default first, so that the later drive check shows the reset
    // restoring it.
    v.setDrive(0.0);
    v.resetForPlayback(48000.0);
    // The oversampled parts run at four times the host rate, 4 * 48000.
    EXPECT_EQ(v.oscillator().rate(), 192000.0);
    EXPECT_EQ(v.filter().rate(), 192000.0);
    // Sustain is 0 after construction and becomes 0.001 here.
    expectRelative(v.ampEnvelope().sustain(), 0.001);
    expectRelative(v.ampEnvelope().timeStep(), 1000.0 / 48000.0);
    expectRelative(v.oscHighPass().a1(), std::exp(-kTwoPi * 44.5 / 192000.0));
    expectRelative(v.feedbackHighPass().a1(), std::exp(-kTwoPi * 150.0 / 192000.0));
    expectRelative(v.outHighPass().a1(), std::exp(-kTwoPi * 24.0 / 48000.0));
    expectRelative(v.allPass().rate(), 48000.0);

    // filterReset after the rate change: the fitted set at 1000 Hz, no resonance.
    const double y = 0.7071067811865476 * 1000.0 / 192000.0;
    expectRelative(v.filter().coeffG(),
                   (6.1922189 * y + 0.00045522346) / (4.4156345 * y * y + 12.358354 * y + 1.0));

    // Table B is back at the default drive, rotated by 189 degrees.
    const BandLimitedTable& b = v.currentTableB();
    EXPECT_EQ(b.phaseShift, 189.0);
    EXPECT_EQ(b.drive, BandLimitedTable::defaultDrive());
    // At 189 degrees the edge lies between entries 50 and 51, and the driven curve is flat at -1
    // and 1 on either side.
    EXPECT_NEAR(b.prototype()[50], -1.0, 1e-15);
    EXPECT_NEAR(b.prototype()[51], 1.0, 1e-15);
    BandLimitedTable reference;
    // The shift has to be set before generating, since the tables are built from it. Drive stays
    // at its constructed value.
    reference.phaseShift = 189.0;
    reference.generateShaped();
    for (int k = 0; k < BandLimitedTable::kLevels; ++k)
        for (int i = 0; i < BandLimitedTable::kLevelLength; ++i)
            ASSERT_EQ(b.level(k)[i], reference.level(k)[i]) << k << " " << i;

    v.resetForPlayback(0.0); // keeps every rate
    EXPECT_EQ(v.oscillator().rate(), 192000.0);
}

TEST_F(Voice, DriveRegeneratesTableB) {
    v.setDrive(0.0);
    const BandLimitedTable& b = v.currentTableB();
    // Drive is given in decibels and stored as a factor: 0 dB is 1, and 36.9 dB is about 70. At a
    // factor of 1 the shaped table stays near -1 throughout, without the edge of a square.
    EXPECT_EQ(b.drive, 1.0);
    for (int i = 0; i < BandLimitedTable::kLength; ++i)
        ASSERT_NEAR(b.prototype()[i], -1.0, 0.003);
    v.setDrive(36.9);
    expectRelative(v.currentTableB().drive, BandLimitedTable::defaultDrive());
}

TEST_F(Voice, HeavySettingsStayFiniteAndBounded) {
    v.resetForPlayback(44100.0);
    v.setResonance(100.0);
    v.setEnvMod(100.0);
    v.setAccent(100.0);
    v.setCutoff(2394.0);
    double peak = 0.0;
    for (int i = 0; i < 2 * 44100; ++i) {
        // An accented note starts every 5512 samples, about an eighth of a second, so accents
        // follow one another before the previous note has died away.
        if (i % 5512 == 0) v.startNote(36 + (i / 5512) % 24, true);
        const double s = v.renderSample();
        ASSERT_TRUE(std::isfinite(s)) << i;
        peak = std::max(peak, std::fabs(s));
    }
    // The lower bound keeps a silent voice from passing.
    EXPECT_GT(peak, 0.01);
    EXPECT_LT(peak, 100.0);
}

TEST(HeldNotes, DropsTheOldestBeyondCapacity) {
    HeldNotes notes;
    // The first 44 values are pushed out, so the oldest one left is the value from i = 44.
    for (int i = 0; i < HeldNotes::kCapacity + 44; ++i)
        notes.pushFront(i % 128);
    EXPECT_EQ(notes.size(), HeldNotes::kCapacity);
    EXPECT_EQ(notes.front(), (HeldNotes::kCapacity + 43) % 128);
    EXPECT_EQ(notes[HeldNotes::kCapacity - 1], 44 % 128);
    notes.removeAll(5);
    for (int i = 0; i < notes.size(); ++i)
        ASSERT_NE(notes[i], 5);
    // The 5 pushed at i = 5 was already dropped, and the copies from i = 133 and i = 261 remained,
    // so the list shrinks by two.
    EXPECT_EQ(notes.size(), HeldNotes::kCapacity - 2);
}

} // namespace
