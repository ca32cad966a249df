#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ParameterIds.h"
#include "PluginRig.h"

namespace {

struct Delivery {
    int tag;
    std::vector<uint8_t> bytes;
    int value() const { return readInt32LE(bytes.data() + 12); }
};

struct RecordingEditor : EditorDelegate {
    void deliverControlMessage(int tag, int, int byteCount, const void* bytes) override {
        // The step, grid and pattern channels' records only: the pattern
        // marks', meter's and MIDI learn's have tests of their own.
        if (tag >= ::tag::kPatternContent) return;
        const auto* b = static_cast<const uint8_t*>(bytes);
        got.push_back({tag, std::vector<uint8_t>(b, b + byteCount)});
    }
    std::vector<Delivery> got;
};

bool allZero(const std::vector<double>& v, size_t from = 0, size_t to = SIZE_MAX) {
    for (size_t i = from; i < std::min(to, v.size()); ++i)
        if (v[i] != 0.0) return false;
    return true;
}

// The block loop reads the sync mode once and passes it to every note it hands
// the voice. A switch to "Midi Play" that the editor stores after that read
// must not turn the clock's start note into a held keyboard key.
TEST(AudioLoop, NotesOfABlockFollowTheModeReadAtItsStart) {
    PluginRig rig;
    SynthVoice& voice = rig.plugin.voice();
    PatternSequencer& seq = rig.plugin.sequencer();
    seq.sequencerRunning = false;
    seq.syncMode = SyncMode::MidiPlay; // stored after the block read InternalSync
    rig.plugin.handleNote(36, 64, SyncMode::InternalSync);
    EXPECT_TRUE(seq.sequencerRunning);
    EXPECT_TRUE(voice.heldNotes().empty()); // before: key 36 held for good
    EXPECT_EQ(voice.baseNote(), 36);

    rig.plugin.handleNote(60, 100, SyncMode::MidiPlay);
    EXPECT_FALSE(voice.heldNotes().empty());
    EXPECT_EQ(voice.baseNote(), 60);
    rig.plugin.handleNote(60, 0, SyncMode::KeySync); // the release of a sequencer key stops it
    EXPECT_FALSE(seq.sequencerRunning);
}

// A note-clear request is taken once, with the note that finds it.
TEST(AudioLoop, NoteClearRequestIsTakenByTheNextNote) {
    PluginRig rig;
    SynthVoice& voice = rig.plugin.voice();
    PatternSequencer& seq = rig.plugin.sequencer();
    rig.plugin.handleNote(60, 100, SyncMode::MidiPlay);
    rig.plugin.handleNote(62, 100, SyncMode::MidiPlay);
    seq.clearNotesRequest = true;
    rig.plugin.handleNote(64, 100, SyncMode::MidiPlay);
    EXPECT_FALSE(seq.clearNotesRequest);
    ASSERT_FALSE(voice.heldNotes().empty());
    rig.plugin.handleNote(64, 0, SyncMode::MidiPlay); // 60 and 62 were cleared: nothing left
    EXPECT_TRUE(voice.heldNotes().empty());
    EXPECT_EQ(voice.baseNote(), -1);
}

// A mode switch releases the sounding note at the next block in every mode;
// it does not wait for a key that Stop and Midi Play may never get.
TEST(AudioLoop, ModeSwitchReleasesTheHeldNoteAtTheNextBlockInEveryMode) {
    for (const int mode : {param::kStop, param::kMidiPlay, param::kKeySync, param::kHostSync,
                           param::kInternalSync}) {
        SCOPED_TRACE(mode);
        PluginRig rig;
        rig.set(param::kMidiPlay, 1.0);
        rig.midi(0, 0x90, 45, 100); // held, never released
        rig.block();
        SynthVoice& voice = rig.plugin.voice();
        ASSERT_TRUE(voice.ampEnvelope().gateOn());
        rig.set(mode, 1.0);
        rig.block();
        EXPECT_TRUE(voice.heldNotes().empty());
        EXPECT_FALSE(rig.plugin.sequencer().clearNotesRequest);
        if (mode != param::kInternalSync) { // there the pattern's first step has begun
            EXPECT_FALSE(voice.ampEnvelope().gateOn());
        }
    }
}

// STOP in Internal Sync silences the step that sounds; Internal Sync again
// resumes the pattern where it stood, with its transpose base.
TEST(AudioLoop, StopReleasesTheStepAndInternalSyncResumesFromIt) {
    PluginRig rig;
    PatternSequencer& seq = rig.plugin.sequencer();
    SynthVoice& voice = rig.plugin.voice();
    for (int b = 0; b < 100; ++b) // about four steps in
        rig.block();
    while (!voice.ampEnvelope().gateOn())
        rig.block();
    const int32_t step = seq.stepIndex;
    rig.set(param::kStop, 1.0);
    rig.block();
    EXPECT_FALSE(voice.ampEnvelope().gateOn());
    double last = 1.0;
    for (int b = 0; b < 100; ++b) // about 0.15 s: the note has died away
        for (const double v : rig.block())
            last = std::abs(v);
    EXPECT_LT(last, 1e-3);
    EXPECT_EQ(seq.stepIndex, step);

    rig.set(param::kInternalSync, 1.0);
    rig.block();
    EXPECT_TRUE(seq.sequencerRunning);
    EXPECT_EQ(voice.baseNote(), 36);
    EXPECT_NE(seq.stepIndex, 1); // not restarted from step 0
}

// Key Sync chosen while the pattern runs stops it until a key is held.
TEST(AudioLoop, KeySyncWaitsForAKeyWhenChosenWhilePlaying) {
    PluginRig rig;
    PatternSequencer& seq = rig.plugin.sequencer();
    for (int b = 0; b < 20; ++b)
        rig.block();
    ASSERT_TRUE(seq.sequencerRunning);
    rig.set(param::kKeySync, 1.0);
    rig.block();
    EXPECT_FALSE(seq.sequencerRunning);
    const int32_t step = seq.stepIndex;
    for (int b = 0; b < 200; ++b)
        rig.block();
    EXPECT_EQ(seq.stepIndex, step);
    EXPECT_FALSE(rig.plugin.voice().ampEnvelope().gateOn());

    rig.midi(0, 0x90, 40, 100);
    rig.block();
    EXPECT_TRUE(seq.sequencerRunning);
    EXPECT_EQ(rig.plugin.voice().baseNote(), 40);
}

TEST(AudioLoop, DefaultStartUpPlaysFromTheFirstBlockAndPostsPatternZero) {
    PluginRig rig;
    RecordingEditor editor;
    rig.plugin.attachEditor(&editor);
    rig.block();
    EXPECT_FALSE(rig.plugin.voice().awaitingFirstNote());
    EXPECT_TRUE(rig.plugin.sequencer().sequencerRunning);
    EXPECT_EQ(rig.plugin.voice().baseNote(), 36);
    for (int b = 0; b < 20; ++b)
        rig.block();
    double peak = 0;
    for (double s : rig.left)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 1e-3);
    EXPECT_FALSE(rig.channelsDiffer);
    rig.plugin.idleCallback();
    ASSERT_EQ(editor.got.size(), 3u);
    EXPECT_EQ(editor.got[0].tag, 289);
    EXPECT_EQ(editor.got[0].value(), 0); // the first block's step record
    EXPECT_EQ(editor.got[1].tag, 1);
    EXPECT_EQ(editor.got[1].bytes.size(), 300u);
    EXPECT_EQ(editor.got[2].tag, 305);
    EXPECT_EQ(editor.got[2].value(), 0);
}

TEST(AudioLoop, TwoBlocksBetweenIdleRunsDeliverOnlyTheFirstStepRecord) {
    PluginRig rig;
    RecordingEditor editor;
    rig.plugin.attachEditor(&editor);
    for (int b = 0; b < 90; ++b)
        rig.block(); // past the first step
    rig.plugin.idleCallback();
    editor.got.clear();
    const int stepBefore = rig.plugin.sequencer().stepIndex;
    rig.block();
    for (int b = 0; b < 100; ++b)
        rig.block();
    rig.plugin.idleCallback();
    ASSERT_EQ(editor.got.size(), 1u);
    EXPECT_EQ(editor.got[0].value(), stepBefore);
    EXPECT_NE(rig.plugin.sequencer().stepIndex, stepBefore);
}

TEST(AudioLoop, MidiSelectsAPatternInInternalSyncAndTheNextBlockPostsIt) {
    PluginRig rig;
    RecordingEditor editor;
    rig.plugin.attachEditor(&editor);
    rig.block();
    rig.plugin.idleCallback();
    editor.got.clear();
    rig.midi(0, 0x90, 47, 100);
    rig.midi(0, 0x90, 72, 100);
    rig.block();
    EXPECT_EQ(rig.plugin.sequencer().currentPattern, 0);
    rig.midi(3, 0x91, 60, 0); // any channel, any velocity
    rig.block();
    EXPECT_EQ(rig.plugin.sequencer().currentPattern, 12);
    rig.plugin.idleCallback();
    editor.got.clear();
    rig.block();
    rig.plugin.idleCallback();
    ASSERT_EQ(editor.got.size(), 3u);
    EXPECT_EQ(editor.got[1].tag, 1);
    EXPECT_EQ(editor.got[2].tag, 305);
    EXPECT_EQ(editor.got[2].value(), 12);
    // The instrument mirrors its selection as it reports it: the bank follows.
    EXPECT_EQ(rig.plugin.sequencer().octaveBank, 1);
    EXPECT_EQ(rig.plugin.param(param::kUpperBank)->value(), 1.0);
    EXPECT_EQ(rig.plugin.param(param::kPatternButton0)->value(), 1.0);
}

TEST(AudioLoop, LateMessageIsTakenAtItsFrameInTheNextBlock) {
    PluginRig rig;
    rig.set(param::kMidiPlay, 1.0);
    rig.midi(100, 0x90, 45, 80);
    EXPECT_TRUE(allZero(rig.block()));
    ASSERT_EQ(rig.plugin.midiQueue().unread(), 1u);
    EXPECT_EQ(rig.plugin.midiQueue().unreadAt(0).offset, 36);
    const auto& out = rig.block();
    EXPECT_TRUE(allZero(out, 0, 36));
    EXPECT_FALSE(allZero(out, 36));
    EXPECT_EQ(rig.plugin.voice().baseNote(), 45);
}

TEST(AudioLoop, MidiPlayPassesVelocityZeroAsNoteOff) {
    PluginRig rig;
    rig.set(param::kMidiPlay, 1.0);
    rig.midi(0, 0x90, 45, 80);
    rig.midi(10, 0x90, 45, 0);
    rig.block();
    EXPECT_TRUE(rig.plugin.voice().heldNotes().empty());
    EXPECT_EQ(rig.plugin.voice().baseNote(), -1);
    EXPECT_FALSE(rig.plugin.voice().ampEnvelope().gateOn());
}

TEST(AudioLoop, StopConsumesNotesWithoutEffect) {
    PluginRig rig;
    rig.set(param::kStop, 1.0);
    rig.midi(0, 0x90, 45, 100);
    rig.midi(5, 0x80, 45, 0);
    EXPECT_TRUE(allZero(rig.block()));
    EXPECT_TRUE(rig.plugin.voice().awaitingFirstNote());
    EXPECT_EQ(rig.plugin.midiQueue().unread(), 0u);
    EXPECT_TRUE(rig.plugin.sequencer().gridDirty); // no grid is posted in Stop
    EXPECT_EQ(rig.plugin.gridSender.pending(), 0);
}

// MIDI that arrives while the host's transport stands is taken at its frame:
// nothing piles up, and a pattern key selects its pattern at once.
TEST(AudioLoop, HostSyncWithStoppedTransportIsSilentAndTakesMidiAtOnce) {
    PluginRig rig;
    rig.set(param::kHostSync, 1.0);
    rig.midi(10, 0x90, 50, 100);
    rig.midi(20, 0xB0, 7, 100);
    rig.midi(70, 0x90, 52, 100);
    HostTimeInfo stopped; // position -1, not running
    rig.plugin.setTimeInfo(stopped);
    const auto quiet = [](const std::vector<double>& v) {
        return std::all_of(v.begin(), v.end(), [](double x) { return std::fabs(x) < 1e-12; });
    };
    EXPECT_TRUE(quiet(rig.block()));
    EXPECT_EQ(rig.plugin.sequencer().currentPattern, 2);
    EXPECT_EQ(rig.plugin.midiQueue().unread(), 1u); // due in the next block
    EXPECT_TRUE(quiet(rig.block()));
    EXPECT_EQ(rig.plugin.midiQueue().unread(), 0u);
    EXPECT_EQ(rig.plugin.sequencer().currentPattern, 4);
}

// The host's tempo drives the clock but is kept apart from "Tempo": back in
// "Internal Sync" the clock runs at the setting again.
TEST(AudioLoop, HostSyncRunsAtTheHostTempoAndLeavesTheSettingAlone) {
    PluginRig rig;
    rig.set(param::kHostSync, 1.0);
    rig.set(param::kTempo, 90.0);
    HostTimeInfo host;
    host.tempo = 120;
    host.samplePosition = 0.75 * 88200; // on the line of step 12
    host.transportRunning = true;
    rig.plugin.setTimeInfo(host);
    rig.block();
    PatternSequencer& seq = rig.plugin.sequencer();
    EXPECT_EQ(seq.tempo, 90.0);
    EXPECT_EQ(seq.clockTempo(), 120.0);
    EXPECT_EQ(seq.stepIndex, 13); // step 12 played in the first frame
    ASSERT_EQ(rig.plugin.stepLog().count(), 1u);
    EXPECT_EQ(rig.plugin.stepLog().at(0).frame, 0);

    rig.set(param::kInternalSync, 1.0);
    rig.block();
    EXPECT_EQ(seq.clockTempo(), 90.0);
    EXPECT_EQ(seq.tempo, 90.0);
    EXPECT_LE(seq.samplesToNextStep, seq.stepLength() + 1.0);
}

TEST(AudioLoop, ZeroFrameBlockStillPostsAndFlushes) {
    PluginRig rig;
    rig.midi(5, 0x90, 60, 100);
    rig.block(0);
    EXPECT_EQ(rig.plugin.stepSender.pending(), 1);
    EXPECT_EQ(rig.plugin.gridSender.pending(), 1);
    EXPECT_EQ(rig.plugin.midiQueue().unreadAt(0).offset, 5);
}

TEST(AudioLoop, KeySyncRestartsOnEveryKeyAndStopsOnAnyRelease) {
    PluginRig rig;
    rig.set(param::kKeySync, 1.0);
    rig.midi(0, 0x90, 45, 100);
    rig.block();
    PatternSequencer& seq = rig.plugin.sequencer();
    EXPECT_TRUE(seq.sequencerRunning);
    EXPECT_EQ(rig.plugin.voice().baseNote(), 45);
    for (int b = 0; b < 200; ++b)
        rig.block();
    EXPECT_GT(seq.stepIndex, 1);
    rig.midi(0, 0x90, 40, 100);
    rig.block();
    EXPECT_EQ(seq.stepIndex, 1);
    EXPECT_EQ(rig.plugin.voice().baseNote(), 40);
    rig.midi(0, 0x80, 45, 0);
    rig.block();
    EXPECT_FALSE(seq.sequencerRunning);
    EXPECT_EQ(rig.plugin.voice().baseNote(), -1);
}

TEST(AudioLoop, InternalSyncChainsLoopSizePatterns) {
    PluginRig rig;
    rig.set(param::kLoopSize, 3.0);
    std::vector<int> seen;
    for (int b = 0; b < 4 * 16 * 87; ++b) {
        rig.block();
        const int p = rig.plugin.sequencer().currentPattern;
        if (seen.empty() || seen.back() != p) seen.push_back(p);
    }
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 4), (std::vector<int>{1, 2, 0, 1}));
}

} // namespace
