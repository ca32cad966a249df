#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "ParameterIds.h"
#include "PluginRig.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

double gainOf(double db) {
    return std::exp(db * 0.11512925464970228);
}

// What the engine and the sequencer hold after one edit reached them (sound
// settings travel to the voice at the next block).
struct Reached {
    double cutoff, tuning, decay, accent, volumeGain, tempo;
    int loopSize;
    SyncMode mode;
};

Reached reached(PluginRig& rig) {
    rig.block(1);
    const SynthVoice& v = rig.plugin.voice();
    const PatternSequencer& s = rig.plugin.sequencer();
    return {v.baseCutoff(),
            v.tuning(),
            v.normalDecay(),
            v.accentAmount(),
            v.volumeGain(),
            s.tempo,
            rig.plugin.chain().loopSize,
            s.syncMode};
}

struct Edit {
    int index;
    double value;
    double expected; // the value the parameter and its target hold afterwards
};

// Every value a host, a file or a broken control could send arrives through
// the framework's user edit: out-of-range values are clamped to the range,
// infinities to its ends, NaN is ignored.
class EditsReachTheEngineClamped : public ::testing::TestWithParam<Edit> {};

TEST_P(EditsReachTheEngineClamped, ThroughTheUserPath) {
    const Edit e = GetParam();
    PluginRig rig;
    rig.set(e.index, e.value);
    EXPECT_EQ(rig.plugin.param(e.index)->value(), e.expected);
    const Reached r = reached(rig);
    switch (e.index) {
    case param::kCutOff:
        EXPECT_EQ(r.cutoff, e.expected);
        break;
    case param::kTuning:
        EXPECT_EQ(r.tuning, e.expected);
        break;
    case param::kDecay:
        EXPECT_EQ(r.decay, e.expected);
        break;
    case param::kAccent:
        EXPECT_DOUBLE_EQ(r.accent, e.expected * 0.01);
        break;
    case param::kVolume:
        EXPECT_DOUBLE_EQ(r.volumeGain, gainOf(e.expected));
        break;
    case param::kTempo:
        EXPECT_EQ(r.tempo, e.expected);
        break;
    case param::kLoopSize:
        EXPECT_EQ(r.loopSize, static_cast<int>(e.expected));
        break;
    default:
        FAIL() << "no target for index " << e.index;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, EditsReachTheEngineClamped,
    ::testing::Values(Edit{param::kCutOff, kInf, 2394.0}, Edit{param::kCutOff, -1e300, 314.0},
                      Edit{param::kCutOff, kNaN, 500.0}, // default kept
                      Edit{param::kCutOff, 1000.4, 1000.0}, Edit{param::kTuning, 1e300, 480.0},
                      Edit{param::kTuning, -kInf, 400.0}, Edit{param::kDecay, -5.0, 200.0},
                      Edit{param::kDecay, kNaN, 400.0}, Edit{param::kAccent, 1e9, 100.0},
                      Edit{param::kAccent, -0.0, 0.0}, Edit{param::kVolume, kInf, 0.0},
                      Edit{param::kVolume, -kInf, -75.0}, Edit{param::kVolume, kNaN, -17.0},
                      Edit{param::kTempo, 0.0, 10.0}, Edit{param::kTempo, kInf, 300.0},
                      Edit{param::kTempo, kNaN, 120.0}, Edit{param::kLoopSize, 1e300, 24.0},
                      Edit{param::kLoopSize, -3.0, 1.0}, Edit{param::kLoopSize, 2.5, 3.0},
                      Edit{param::kLoopSize, std::numeric_limits<double>::denorm_min(), 1.0}));

// Switches take the nearest of 0 and 1; only 1 acts.
TEST(ParameterLimits, SwitchValuesSnapToOffOrOn) {
    PluginRig rig;
    rig.set(param::kMidiPlay, 0.4);
    EXPECT_EQ(rig.plugin.sequencer().syncMode, SyncMode::InternalSync);
    rig.set(param::kMidiPlay, kNaN);
    EXPECT_EQ(rig.plugin.sequencer().syncMode, SyncMode::InternalSync);
    rig.set(param::kMidiPlay, 1e300);
    EXPECT_EQ(rig.plugin.param(param::kMidiPlay)->value(), 1.0);
    EXPECT_EQ(rig.plugin.sequencer().syncMode, SyncMode::MidiPlay);
    rig.set(param::kGridCell0 + 5, kInf); // row 0, step 5: key 12
    EXPECT_EQ(rig.plugin.sequencer().pattern(0).steps[5].key, 12);
    rig.set(param::kPatternButton0 + 3, -kInf);
    EXPECT_EQ(rig.plugin.sequencer().currentPattern, 0);
}

// Integer values that land a hair off their step (a knob dragged in one-pixel
// moves, a normalised edit of 13/23) take the nearest step, so the truncation
// in the dispatch cannot lose one.
TEST(ParameterLimits, LoopSizeLandsOnTheNearestStep) {
    struct Case {
        double normalised;
        int32_t loopSize;
    };
    const double nearlyTop = (23.999999999999932 - 1.0) / 23.0;
    for (const Case c : {Case{nearlyTop, 24}, Case{13.0 / 23.0, 14}, Case{12.0 / 23.0, 13},
                         Case{1.0 - 1e-15, 24}, Case{1e-15, 1}}) {
        PluginRig rig;
        rig.plugin.setParameterNormalizedFromUser(param::kLoopSize, c.normalised);
        EXPECT_EQ(rig.plugin.chain().loopSize, c.loopSize) << c.normalised;
        EXPECT_EQ(rig.plugin.param(param::kLoopSize)->value(), c.loopSize) << c.normalised;
    }
    PluginRig rig;
    rig.set(param::kLoopSize, 23.999999999999932);
    EXPECT_EQ(rig.plugin.chain().loopSize, 24);
    rig.set(param::kMidiPlay, 0.9999999999999999); // a switch just short of on is on
    EXPECT_EQ(rig.plugin.sequencer().syncMode, SyncMode::MidiPlay);
}

// The editor's knobs send normalised values: outside 0..1 they take the ends,
// NaN is ignored.
TEST(ParameterLimits, NormalisedEditsTakeTheEndsAndIgnoreNaN) {
    PluginRig rig;
    rig.plugin.setParameterNormalizedFromUser(param::kCutOff, 7.0);
    EXPECT_EQ(reached(rig).cutoff, 2394.0);
    rig.plugin.setParameterNormalizedFromUser(param::kCutOff, -kInf);
    EXPECT_EQ(reached(rig).cutoff, 314.0);
    rig.plugin.setParameterNormalizedFromUser(param::kCutOff, kNaN);
    EXPECT_EQ(reached(rig).cutoff, 314.0);
}

TEST(ParameterLimits, IndicesOutsideTheTableAreIgnored) {
    PluginRig rig;
    for (int index : {-1, param::kCount, INT_MAX, INT_MIN}) {
        rig.set(index, 1.0);
        rig.plugin.setParameterNormalizedFromUser(index, 1.0);
    }
    const std::vector<double>& out = rig.block(64);
    for (double s : out)
        EXPECT_TRUE(std::isfinite(s));
}

} // namespace
