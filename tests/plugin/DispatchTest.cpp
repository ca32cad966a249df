/*
 * Checks what a parameter change does inside the instrument: which sequencer, chain or voice
 * values it sets and which records it queues for the editor. The tests change parameters through
 * the rig and read the result straight from the plugin, while the start-up test and the restored
 * copy use a bare Corvane and call parameterReset themselves. Sequencer settings can be read right
 * after the change, but sound settings reach the voice only with the next block, so the last test
 * has to render one first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ParameterIds.h"
#include "PluginRig.h"

namespace {

TEST(Dispatch, StartUpResetLeavesTheStateTheDefaultsImply) {
    Corvane plugin;
    plugin.parameterReset();
    const PatternSequencer& seq = plugin.sequencer();
    EXPECT_EQ(seq.tempo, 120.0);
    EXPECT_EQ(seq.syncMode, SyncMode::InternalSync);
    EXPECT_TRUE(seq.clearNotesRequest);
    EXPECT_FALSE(plugin.hostAlignment().hostResyncRequest);
    EXPECT_EQ(plugin.chain().loopSize, 1);
    EXPECT_EQ(plugin.gridSender.pending(), 0); // no switch that posts is on by default
    // A cleared step still has its gate on, so an untouched pattern is sixteen sounding steps on
    // key 0, not sixteen rests.
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(seq.pattern(0).steps[i].key, 0);
        EXPECT_TRUE(seq.pattern(0).steps[i].gate);
    }
    // Sound settings reach the voice before the stream starts.
    plugin.setSampleRate(48000);
    plugin.resetCallback();
    const SynthVoice& v = plugin.voice();
    EXPECT_EQ(v.baseCutoff(), 500.0);
    EXPECT_EQ(v.envMod(), 25.0);
    EXPECT_EQ(v.tuning(), 440.0);
    EXPECT_EQ(v.normalDecay(), 400.0);
    EXPECT_EQ(v.accentAmount(), 0.5);
    // The factor is ln(10)/20, which turns decibels into a gain: -17 dB gives 10^(-17/20), about
    // 0.141.
    EXPECT_DOUBLE_EQ(v.volumeGain(), std::exp(-17 * 0.11512925464970228));
    // The resonance follows an exponential curve: the exponent is half of the full -3, yet the
    // result is about 0.818, not 0.5.
    EXPECT_DOUBLE_EQ(v.filter().resonance(), (1 - std::exp(-1.5)) / (1 - std::exp(-3.0)));
}

TEST(Dispatch, GridCellWritesTheCurrentPatternWithoutMessages) {
    PluginRig rig;
    rig.set(16 + 5, 1.0); // row 0, column 5
    EXPECT_EQ(rig.plugin.sequencer().pattern(0).steps[5].key, 12);
    // Turning a key cell off does not clear the step's key; it stays 12 until another cell of that
    // column writes it.
    rig.set(16 + 5, 0.0);
    EXPECT_EQ(rig.plugin.sequencer().pattern(0).steps[5].key, 12);
    EXPECT_EQ(rig.plugin.gridSender.pending(), 0);
}

TEST(Dispatch, PatternKeyInUpperBankSelectsAndPostsItsGrid) {
    PluginRig rig;
    rig.set(param::kUpperBank, 1.0);
    GridRecord drained;
    // Takes out whatever the bank switch posted, so that the record checked below is the button's
    // own.
    rig.plugin.gridSender.take(drained);
    // Gives pattern 15 notes of its own; an empty grid could not be told from that of another
    // cleared pattern.
    rig.plugin.sequencer().randomizePattern(15);
    rig.set(307, 1.0); // "Pattern button3"
    // The upper bank adds 12 to the button number: 12 + 3 = 15.
    EXPECT_EQ(rig.plugin.sequencer().currentPattern, 15);
    GridRecord posted;
    ASSERT_TRUE(rig.plugin.gridSender.take(posted));
    EXPECT_EQ(posted, makeGridRecord(1, rig.plugin.sequencer().patternToGrid(
                                            rig.plugin.sequencer().pattern(15))));
    // Releasing the button must neither select again nor post a second grid.
    rig.set(307, 0.0);
    EXPECT_EQ(rig.plugin.gridSender.pending(), 0);
    EXPECT_EQ(rig.plugin.patternSender.pending(), 0);
}

TEST(Dispatch, ValueRowsAndInertRows) {
    PluginRig rig;
    rig.set(param::kLoopSize, 24.0);
    EXPECT_EQ(rig.plugin.chain().loopSize, 24);
    rig.set(param::kTempo, 97.0);
    EXPECT_EQ(rig.plugin.sequencer().tempo, 97.0);
    const GridCells before = rig.plugin.sequencer().patternToGrid();
    rig.set(param::kPatternCopy, 1.0);
    EXPECT_EQ(rig.plugin.sequencer().patternToGrid(), before);
    EXPECT_EQ(rig.plugin.gridSender.pending(), 0);
    rig.set(param::kPatternClear, 0.0); // switching off does nothing
    EXPECT_EQ(rig.plugin.gridSender.pending(), 0);
}

TEST(Dispatch, ModeSwitchesActOnlyWhenTurnedOn) {
    PluginRig rig;
    PatternSequencer& seq = rig.plugin.sequencer();
    rig.set(param::kStop, 1.0);
    EXPECT_EQ(seq.syncMode, SyncMode::Stop);
    // Turning off a switch that is not the current mode must not disturb that mode.
    rig.set(param::kInternalSync, 0.0);
    EXPECT_EQ(seq.syncMode, SyncMode::Stop);
    rig.set(param::kInternalSync, 1.0);
    EXPECT_EQ(seq.syncMode, SyncMode::InternalSync);

    rig.set(param::kHostSync, 1.0);
    EXPECT_TRUE(rig.plugin.hostAlignment().hostResyncRequest);
    rig.set(param::kKeySync, 1.0);
    EXPECT_FALSE(rig.plugin.hostAlignment().hostResyncRequest);
    // Both flags are set to the opposite of what MIDI play should leave, so the checks below see a
    // real change.
    seq.sequencerRunning = true;
    seq.clearNotesRequest = false;
    rig.set(param::kMidiPlay, 1.0);
    EXPECT_EQ(seq.syncMode, SyncMode::MidiPlay);
    EXPECT_FALSE(seq.sequencerRunning);
    EXPECT_TRUE(seq.clearNotesRequest);
}

// In "Host Sync" the clock runs at the host's tempo; "Tempo" keeps its value
// (the knob and the saved state agree) and is the clock's again after.
TEST(Dispatch, TempoChangeInHostSyncKeepsTheSettingForLater) {
    PluginRig rig;
    rig.set(param::kHostSync, 1.0);
    HostTimeInfo host;
    // 133, 90 and the default 120 all differ, so each check shows which source the clock took its
    // tempo from.
    host.tempo = 133.0;
    rig.plugin.setTimeInfo(host);
    rig.set(param::kTempo, 90.0);
    rig.block();
    EXPECT_EQ(rig.plugin.sequencer().clockTempo(), 133.0);
    EXPECT_EQ(rig.plugin.sequencer().tempo, 90.0);
    rig.set(param::kKeySync, 1.0);
    rig.block();
    EXPECT_EQ(rig.plugin.sequencer().clockTempo(), 90.0);
}

// The five sync switches act as a radio group whoever turns one on: a host's
// automation leaves one switch on, in the instrument and in its state.
TEST(Dispatch, SyncSwitchesAreOneRadioGroup) {
    PluginRig rig;
    const int switches[] = {param::kStop, param::kHostSync, param::kKeySync, param::kInternalSync,
                            param::kMidiPlay};
    for (const int on : switches) {
        rig.set(on, 1.0);
        for (const int other : switches)
            EXPECT_EQ(rig.plugin.param(other)->value(), other == on ? 1.0 : 0.0)
                << on << " " << other;
    }
    rig.set(param::kHostSync, 1.0);
    const std::string state = rig.plugin.saveState();
    Corvane restored;
    // The defaults select internal sync, so loading has to turn that switch off as well as turn
    // host sync on.
    restored.parameterReset();
    std::string reason;
    ASSERT_TRUE(restored.loadState(state, reason)) << reason;
    EXPECT_EQ(restored.sequencer().syncMode, SyncMode::HostSync);
    EXPECT_EQ(restored.param(param::kInternalSync)->value(), 0.0);
    EXPECT_EQ(restored.param(param::kHostSync)->value(), 1.0);
}

TEST(Dispatch, SoundSettingsReachTheVoiceAtTheNextBlock) {
    PluginRig rig;
    // Renders once with the defaults, so the voice holds a cutoff of 500 before the edits.
    rig.block();
    rig.set(param::kCutOff, 800.0);
    rig.set(param::kVolume, 0.0);
    rig.set(param::kWaveform, 1.0);
    EXPECT_EQ(rig.plugin.voice().baseCutoff(), 500.0); // not while a block may be rendering
    rig.block();
    EXPECT_EQ(rig.plugin.voice().baseCutoff(), 800.0);
    EXPECT_EQ(rig.plugin.voice().volumeGain(), 1.0);
    EXPECT_EQ(rig.plugin.voice().oscillator().blend(), 1.0);
}

} // namespace
