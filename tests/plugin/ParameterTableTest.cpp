/*
 * Pins the instrument's parameter list, its configuration record and the role of each parameter,
 * so that a changed index, name, range or role fails a test. Each test builds its own Corvane or
 * asks parameterRole directly, so the tests share no mutable state and can run in any order.
 * Literal rows give the expected values, loops cover the numbered names between the sampled rows,
 * and the role tests tie the role columns to each other, to the automation flag and to the text
 * saveState writes.
 */
#include <gtest/gtest.h>

#include <string>

#include "Corvane.h"
#include "ParameterIds.h"
#include "ParameterTable.h"

namespace {

// The rows are filled by position, and def, min, max and step are all doubles, so reordering these
// members would still compile but shift the meaning. Volume reads as default -17, range -75 to 0,
// step 0.1.
struct Row {
    int index;
    const char* name;
    const char* displayName; // what a person reads; nullptr: the stored name
    IParam::Kind kind;
    double def, min, max, step;
    const char* label;
    bool automatable;
};

constexpr auto Sw = IParam::Kind::Switch;
constexpr auto Co = IParam::Kind::Continuous;

// Long families appear only by their ends and where the default changes: index 287 is cell 271
// (287 - 16) and starts off, index 288 is cell 272 and starts on. From 316 on, each index has its
// own row.
const Row kRows[] = {
    {0, "Led button 0", nullptr, Sw, 0, 0, 1, 1, "On/Off", false},
    {15, "Led button 15", nullptr, Sw, 0, 0, 1, 1, "On/Off", false},
    {16, "Sequencer button 0", nullptr, Sw, 0, 0, 1, 1, "On/Off", false},
    {287, "Sequencer button 271", nullptr, Sw, 0, 0, 1, 1, "On/Off", false},
    {288, "Sequencer button 272", nullptr, Sw, 1, 0, 1, 1, "On/Off", false},
    {303, "Sequencer button 287", nullptr, Sw, 1, 0, 1, 1, "On/Off", false},
    {304, "Pattern button0", "Pattern button 0", Sw, 0, 0, 1, 1, "On/Off", false},
    {315, "Pattern button11", "Pattern button 11", Sw, 0, 0, 1, 1, "On/Off", false},
    {316, "Octav 2", "Octave 2", Sw, 0, 0, 1, 1, "On/Off", false},
    {317, "Octav 3", "Octave 3", Sw, 0, 0, 1, 1, "On/Off", false},
    {318, "Cut off", nullptr, Co, 500, 314, 2394, 1, "Hz", true},
    {319, "Resonace", "Resonance", Co, 50, 0, 100, 1, "%", true},
    {320, "Waveform", nullptr, Sw, 0, 0, 1, 1, "", true},
    {321, "Tuning", nullptr, Co, 440, 400, 480, 1, "Hz", true},
    {322, "Env mode", "Env mod", Co, 25, 0, 100, 1, "%", true},
    {323, "Decay", nullptr, Co, 400, 200, 2000, 1, "ms", true},
    {324, "Accent", nullptr, Co, 50, 0, 100, 1, "%", true},
    {325, "Volume", nullptr, Co, -17, -75, 0, 0.1, "dB", true},
    {326, "Tempo", nullptr, Co, 120, 10, 300, 1, "bpm", true},
    {327, "Drive", nullptr, Co, 36.9, 0, 50, 1, "dB", true},
    {328, "Stop", nullptr, Sw, 0, 0, 1, 1, "", true},
    {329, "Host Sync", nullptr, Sw, 0, 0, 1, 1, "", true},
    {330, "Key Sync", nullptr, Sw, 0, 0, 1, 1, "", true},
    {331, "Internal Sync", nullptr, Sw, 1, 0, 1, 1, "", true},
    {332, "Midi Play", nullptr, Sw, 0, 0, 1, 1, "", true},
    {333, "Loop size", nullptr, IParam::Kind::Integer, 1, 1, 24, 1, "", true},
    {334, "Pattern copy", nullptr, Sw, 0, 0, 1, 1, "", false},
    {335, "Pattern clear", nullptr, Sw, 0, 0, 1, 1, "", true},
    {336, "Pattern randomize", nullptr, Sw, 0, 0, 1, 1, "", true},
};

TEST(ParameterTable, RowsMatchTheInstrumentsTable) {
    Corvane plugin;
    // An ASSERT, because the loop below dereferences param(r.index) up to 336; with a different
    // count the test stops here.
    ASSERT_EQ(plugin.paramCount(), 337);
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.index);
        const IParam& p = *plugin.param(r.index);
        EXPECT_EQ(p.name(), r.name);
        EXPECT_EQ(p.displayName(), r.displayName != nullptr ? r.displayName : r.name);
        EXPECT_EQ(p.kind(), r.kind);
        EXPECT_EQ(p.defaultValue(), r.def);
        // No parameterReset has run, so this checks that construction alone leaves the parameter
        // at its default.
        EXPECT_EQ(p.value(), r.def);
        EXPECT_EQ(p.min(), r.min);
        EXPECT_EQ(p.max(), r.max);
        EXPECT_EQ(p.step(), r.step);
        EXPECT_EQ(p.label(), r.label);
        EXPECT_EQ(p.canAutomate(), r.automatable);
    }
}

TEST(ParameterTable, NumberedFamiliesAreCompleteAndOnlyTheGateRowStartsOn) {
    Corvane plugin;
    int on = 0;
    for (int i = 0; i < 288; ++i) {
        const IParam& p = *plugin.param(param::kGridCell0 + i);
        EXPECT_EQ(p.name(), "Sequencer button " + std::to_string(i));
        on += p.value() == 1.0;
    }
    // The grid is 18 rows of 16 cells, and 16 cells on is one full row. The count does not say
    // which row; the literal rows above pin cells 272 and 287 as on and cell 271 as off.
    EXPECT_EQ(on, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(plugin.param(i)->name(), "Led button " + std::to_string(i));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(plugin.param(304 + i)->name(), "Pattern button" + std::to_string(i));
        // The stored name has no space before the number and the display name has one: "Pattern
        // button3" against "Pattern button 3".
        EXPECT_EQ(plugin.param(304 + i)->displayName(), "Pattern button " + std::to_string(i));
    }
    // Exactly one of the switches from Stop to Midi Play starts on, which the literal rows place
    // at Internal Sync. The loop needs their indices to stay consecutive.
    int syncOn = 0;
    for (int i = param::kStop; i <= param::kMidiPlay; ++i)
        syncOn += plugin.param(i)->value() == 1.0;
    EXPECT_EQ(syncOn, 1);
}

TEST(ParameterTable, ConfigurationRecord) {
    Corvane plugin;
    const PluginConfig& c = plugin.config();
    EXPECT_EQ(c.paramCount, 337);
    EXPECT_EQ(c.channelLayout, "0-2");
    EXPECT_EQ(c.pluginName, "Corvane");
    EXPECT_EQ(c.makerName, "Velmora");
    EXPECT_EQ(c.editorWidth, 1130);
    EXPECT_EQ(c.editorHeight, 840);
    EXPECT_EQ(c.editorMinWidth, 256);
    EXPECT_EQ(c.editorMaxWidth, 8192);
    EXPECT_EQ(c.editorMinHeight, 256);
    EXPECT_EQ(c.editorMaxHeight, 8192);
}

// The role table says for each parameter what every consumer reads from it;
// these are the rules that hold between its columns, checked for all 337.
TEST(ParameterRoles, EveryParameterHasOneRowAndTheColumnsAgree) {
    Corvane plugin;
    for (int i = 0; i < param::kCount; ++i) {
        SCOPED_TRACE(plugin.param(i)->name());
        int rows = 0;
        // Both ends of a role row are inclusive, so neighbouring rows must not share an index. A
        // gap gives a count of 0 and an overlap 2 or more; both fail.
        for (const auto& row : parameter_roles::kRows)
            rows += i >= row.first && i <= row.last;
        EXPECT_EQ(rows, 1);
        const ParameterRole role = parameterRole(i);
        // The framework's flag, which every format's parameter list reads.
        EXPECT_EQ(plugin.param(i)->canAutomate(), role.automatable);
        if (role.outputOnly) {
            EXPECT_FALSE(role.automatable || role.stored || role.undoable);
        }
        // What the file keeps a host can set, and what undo takes back the file keeps.
        if (role.stored) {
            EXPECT_TRUE(role.automatable);
        }
        // Together with the check above this makes the sets nest: undoable within stored within
        // automatable.
        if (role.undoable) {
            EXPECT_TRUE(role.stored);
        }
        // Only host parameters are applied by the audio thread.
        if (role.appliedOn == AppliedOn::AudioThread) {
            EXPECT_TRUE(role.automatable);
        }
    }
}

TEST(ParameterRoles, TheGroupsAreTheInstrumentsOwn) {
    struct Case {
        int index;
        bool automatable, stored, undoable, audio, outputOnly;
    };
    // The cases include combinations the general rules leave open: Drive is stored and undoable
    // but not applied by the audio thread, Host Sync is stored but not undoable, and Pattern
    // randomize is automatable but not stored.
    const Case cases[] = {
        {param::kLedButton0 + 7, false, false, false, false, true},
        {param::cellParam(100), false, false, false, false, false},
        {param::kPatternButton0 + 3, false, false, false, false, false},
        {param::kLowerBank, false, false, false, false, false},
        {param::kCutOff, true, true, true, true, false},
        {param::kTempo, true, true, true, true, false},
        {param::kDrive, true, true, true, false, false},
        {param::kHostSync, true, true, false, true, false},
        {param::kLoopSize, true, true, true, true, false},
        {param::kPatternCopy, false, false, false, false, false},
        {param::kPatternRandomize, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const ParameterRole r = parameterRole(c.index);
        EXPECT_EQ(r.automatable, c.automatable);
        EXPECT_EQ(r.stored, c.stored);
        EXPECT_EQ(r.undoable, c.undoable);
        EXPECT_EQ(r.appliedOn == AppliedOn::AudioThread, c.audio);
        EXPECT_EQ(r.outputOnly, c.outputOnly);
    }
    // The literal rows give the same 18: indices 318 to 333 are 16 parameters, and 335 and 336 add
    // two. A parameter that gains or loses a role has to change these totals too.
    EXPECT_EQ(countParametersWhere(&ParameterRole::automatable), 18u);
    EXPECT_EQ(countParametersWhere(&ParameterRole::stored), 16u);
    EXPECT_EQ(countParametersWhere(&ParameterRole::undoable), 11u);
}

// The state file keeps by name exactly the stored parameters.
TEST(ParameterRoles, TheStateFileHoldsTheStoredParameters) {
    Corvane plugin;
    plugin.parameterReset();
    const std::string text = plugin.saveState();
    for (int i = 0; i < param::kCount; ++i) {
        // The quotes and colon match a whole key, so "Pattern button1" is not found inside
        // "Pattern button11". The key uses name(), not displayName(), so the spelling "Resonace"
        // is part of the file format.
        const std::string key = "\"" + plugin.param(i)->name() + "\":";
        // Checks both directions: a stored parameter must appear, and one that is not stored must
        // be absent.
        EXPECT_EQ(text.find(key) != std::string::npos, parameterRole(i).stored)
            << plugin.param(i)->name();
    }
}

} // namespace
