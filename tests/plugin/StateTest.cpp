#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParameterIds.h"
#include "PluginRig.h"

namespace {

struct RecordingEditor : EditorDelegate {
    void deliverControlMessage(int tag, int, int, const void*) override {
        // The step, grid and pattern channels' records only: the pattern
        // marks', meter's and MIDI learn's have tests of their own.
        if (tag >= ::tag::kPatternContent) return;
        tags.push_back(tag);
    }
    std::vector<int> tags;
};

// Every stored setting away from its default, 24 randomised patterns, the
// upper bank selected and a mode other than the start-up one.
void moveEverything(PluginRig& rig) {
    const std::pair<int, double> edits[] = {
        {param::kCutOff, 1300}, {param::kResonance, 80}, {param::kWaveform, 1},
        {param::kTuning, 450},  {param::kEnvMode, 70},   {param::kDecay, 900},
        {param::kAccent, 90},   {param::kVolume, -12.5}, {param::kTempo, 133},
        {param::kDrive, 20},    {param::kLoopSize, 3},   {param::kKeySync, 1}};
    for (const auto& [index, value] : edits)
        rig.set(index, value);
    for (int p = 0; p < PatternSequencer::kPatterns; ++p)
        rig.plugin.sequencer().randomizePattern(p);
    rig.set(param::kUpperBank, 1);
    rig.set(param::kPatternButton0 + 5, 1); // pattern 17, "F 3"
}

std::vector<double> render(PluginRig& rig, int blocks) {
    std::vector<double> out;
    rig.midi(0, 0x90, 40, 110); // Key Sync: starts the pattern from key 40
    for (int b = 0; b < blocks; ++b) {
        rig.block();
        // The left channel of each block is appended, so the result is one continuous signal.
        out.insert(out.end(), rig.left.begin(), rig.left.end());
    }
    return out;
}

TEST(State, RoundTripRestoresSettingsPatternsSelectionAndSound) {
    PluginRig original;
    moveEverything(original);
    const std::string saved = original.plugin.saveState();

    PluginRig restored;
    std::string reason;
    ASSERT_TRUE(restored.plugin.loadState(saved, reason)) << reason;
    EXPECT_EQ(restored.plugin.saveState(), saved);
    const PatternSequencer& seq = restored.plugin.sequencer();
    EXPECT_EQ(seq.currentPattern, 17);
    EXPECT_EQ(seq.octaveBank, 1);
    EXPECT_EQ(seq.syncMode, SyncMode::KeySync);
    EXPECT_EQ(restored.plugin.chain().loopSize, 3);
    // Every setting and the selection keys; the grid cells mirror the pattern
    // on show, which no editor refreshed in the original.
    for (int i = param::kPatternButton0; i < param::kCount; ++i)
        EXPECT_EQ(restored.plugin.param(i)->value(), original.plugin.param(i)->value())
            << restored.plugin.param(i)->name();
    // Compared sample by sample with no tolerance. This comes last because playing moves both rigs
    // on from the saved state.
    EXPECT_EQ(render(restored, 200), render(original, 200));
}

TEST(State, LoadingShowsTheGridAndPatternInTheEditorAtTheNextIdle) {
    PluginRig source;
    moveEverything(source);
    PluginRig rig;
    RecordingEditor editor;
    rig.plugin.attachEditor(&editor);
    std::string reason;
    ASSERT_TRUE(rig.plugin.loadState(source.plugin.saveState(), reason)) << reason;
    // Loading sends the editor nothing by itself; the messages wait for idleCallback.
    EXPECT_TRUE(editor.tags.empty());
    rig.plugin.idleCallback();
    EXPECT_EQ(editor.tags, (std::vector<int>{Corvane::kGridTag, Corvane::kPatternTag}));
}

// Refused states change nothing at all.
TEST(State, DamagedForeignAndNewerStatesAreRefusedWithAReason) {
    PluginRig source;
    moveEverything(source);
    const std::string good = source.plugin.saveState();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        std::string reasonHas;
    };
    const Case cases[] = {
        {"", "line 1"},
        {good.substr(0, good.size() / 2), "ends early"},
        {replaced("\"patterns\": [", "\"patterns\": [,"), "not valid JSON"},
        {replaced("Corvane state", "Other state"), "not a Corvane state file"},
        {replaced("\"version\": 2", "\"version\": 3"), "newer version"},
        {replaced("\"version\": 2", "\"version\": \"2\""), "version"},
        {replaced("\"Cut off\": 1300.0", "\"Cut off\": \"loud\""), "Cut off"},
        {replaced("\"key\": ", "\"key\": 13, \"x\": "), "key"},
        {replaced("\"octave\": ", "\"octave\": 2, \"x\": "), "octave"},
        {replaced("\"current pattern\": 17", "\"current pattern\": 24"), "current pattern"},
        {replaced("\"sync mode\": \"Key Sync\"", "\"sync mode\": \"Fast\""), "sync mode"},
        {replaced("\"gate\": ", "\"gate\": 1, \"x\": "), "gate"},
        {"[1, 2, 3]", "not a Corvane state file"},
        // Numbers beyond a double, where a setting is read and where none is.
        {replaced("\"Cut off\": 1300.0", "\"Cut off\": 1e400"), "a number is too large"},
        {replaced("\"Cut off\": 1300.0", "\"Shimmer\": -7e7777, \"Cut off\": 1300.0"),
         "a number is too large"},
        {"7777777777777777777777.7e7777{", "a number is too large"},
    };
    for (const Case& c : cases) {
        PluginRig rig;
        rig.set(param::kCutOff, 700);
        const std::string before = rig.plugin.saveState();
        std::string reason;
        EXPECT_FALSE(rig.plugin.loadState(c.text, reason)) << c.text.substr(0, 80);
        EXPECT_NE(reason.find(c.reasonHas), std::string::npos) << reason;
        EXPECT_EQ(rig.plugin.saveState(), before) << c.reasonHas;
    }
}

// A later version may drop or add settings: missing ones take their defaults,
// unknown ones are passed over.
TEST(State, MissingSettingsTakeDefaultsAndUnknownOnesAreIgnored) {
    PluginRig source;
    moveEverything(source);
    std::string text = source.plugin.saveState();
    // The comma is part of the match, so the text stays valid JSON after the swap.
    const std::string cutoff = "\"Cut off\": 1300.0,";
    ASSERT_NE(text.find(cutoff), std::string::npos);
    text.replace(text.find(cutoff), cutoff.size(), "\"Shimmer\": 3,");
    PluginRig rig;
    // With 900 here and 1300 in the source, a result of 500 can come from neither and must be the
    // default.
    rig.set(param::kCutOff, 900);
    std::string reason;
    ASSERT_TRUE(rig.plugin.loadState(text, reason)) << reason;
    EXPECT_EQ(rig.plugin.param(param::kCutOff)->value(), 500.0);
    EXPECT_EQ(rig.plugin.param(param::kResonance)->value(), 80.0);
}

} // namespace
