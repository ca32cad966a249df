#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ParameterIds.h"
#include "PluginRig.h"

namespace {

double peak(const std::vector<double>& v, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    double p = 0.0;
    for (std::size_t i = from; i < std::min(to, v.size()); ++i)
        p = std::max(p, std::fabs(v[i]));
    return p;
}

// All Notes Off (CC 123) and All Sound Off (CC 120), on any channel, end what
// sounds in every mode that plays: the held keys of "Midi Play", the pattern
// a key runs in "Key Sync", the sequencer's note in "Internal Sync".
TEST(HostRules, AllNotesOffAndAllSoundOffEndWhatSounds) {
    for (const int controller : {120, 123}) {
        PluginRig rig;
        rig.set(param::kMidiPlay, 1.0);
        rig.midi(0, 0x90, 45, 100);
        rig.midi(1, 0x90, 48, 100);
        rig.block();
        rig.midi(5, 0xB3, controller, 0);
        rig.block();
        EXPECT_TRUE(rig.plugin.voice().heldNotes().empty()) << controller;
        EXPECT_FALSE(rig.plugin.voice().ampEnvelope().gateOn()) << controller;

        rig.set(param::kKeySync, 1.0);
        rig.midi(0, 0x90, 45, 100);
        rig.block();
        ASSERT_TRUE(rig.plugin.sequencer().sequencerRunning);
        rig.midi(3, 0xB0, controller, 0);
        rig.block();
        EXPECT_FALSE(rig.plugin.sequencer().sequencerRunning) << controller;

        rig.set(param::kInternalSync, 1.0);
        for (int b = 0; b < 3; ++b)
            rig.block();
        ASSERT_TRUE(rig.plugin.voice().ampEnvelope().gateOn());
        rig.midi(0, 0xB0, controller, 0);
        rig.block();
        EXPECT_FALSE(rig.plugin.voice().ampEnvelope().gateOn()) << controller;
    }
}

TEST(HostRules, AHostResetDropsWaitingMidiAndEndsTheNote) {
    PluginRig rig;
    rig.set(param::kMidiPlay, 1.0);
    rig.midi(0, 0x90, 45, 100);
    rig.block();
    rig.midi(200, 0x90, 50, 100); // due two blocks later
    rig.plugin.releaseNotesFromHost();
    EXPECT_EQ(rig.plugin.midiQueue().unread(), 0u);
    EXPECT_TRUE(rig.plugin.voice().heldNotes().empty());
    for (int b = 0; b < 4; ++b)
        rig.block();
    EXPECT_FALSE(rig.plugin.voice().ampEnvelope().gateOn());
}

HostTimeInfo transport(bool running, double beat) {
    HostTimeInfo t;
    t.tempo = 120.0;
    t.transportRunning = running;
    t.hasBeatPosition = true;
    t.beatPosition = beat;
    return t;
}

// Stopping the transport fades the output out within a few milliseconds
// instead of cutting it mid-waveform; a restart between lines starts from a
// voice that went on decaying, not from a frozen tail.
TEST(HostRules, StoppingFadesOutAndARestartResumesNoFrozenTail) {
    PluginRig rig(48000.0);
    rig.set(param::kHostSync, 1.0);
    rig.set(param::kDecay, 2000.0);
    double beat = 0.0;
    const double beatsPerBlock = 64.0 * 120.0 / 60.0 / 48000.0;
    // Play until the first step's note sounds loudly (well inside its gate).
    std::vector<double> played;
    for (int b = 0; b < 40; ++b, beat += beatsPerBlock) {
        rig.plugin.setTimeInfo(transport(true, beat));
        rig.block();
        played.insert(played.end(), rig.left.begin(), rig.left.end());
    }
    const double last = played.back();
    const double amplitude = peak(played, played.size() - 1500); // two cycles of the note
    ASSERT_GT(amplitude, 0.01);

    std::vector<double> stopped;
    rig.plugin.setTimeInfo(transport(false, beat));
    for (int b = 0; b < 20; ++b) {
        rig.block();
        stopped.insert(stopped.end(), rig.left.begin(), rig.left.end());
    }
    // No jump at the stop, and silence after the fade (5 ms: 240 frames).
    EXPECT_LT(std::fabs(stopped[0] - last), 0.05);
    EXPECT_GT(peak(stopped, 0, 100), 0.001);
    EXPECT_EQ(peak(stopped, 241), 0.0);
    // Within the fade the output stays under a line falling to zero.
    for (std::size_t i = 1; i < 240; ++i)
        ASSERT_LE(std::fabs(stopped[i]),
                  1.2 * amplitude * (240.0 - static_cast<double>(i)) / 240.0 + 1e-6)
            << i;

    // A second later the transport rolls on from a place between lines.
    for (int b = 0; b < 750; ++b)
        rig.block();
    rig.plugin.setTimeInfo(transport(true, beat + 0.1));
    rig.block();
    EXPECT_LT(peak(rig.left), 1e-3); // the next line is 0.15 beat away
}

} // namespace
