#include <gtest/gtest.h>

#include <string>

#include "Corvane.h"
#include "ParameterIds.h"

namespace {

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
    ASSERT_EQ(plugin.paramCount(), 337);
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.index);
        const IParam& p = *plugin.param(r.index);
        EXPECT_EQ(p.name(), r.name);
        EXPECT_EQ(p.displayName(), r.displayName != nullptr ? r.displayName : r.name);
        EXPECT_EQ(p.kind(), r.kind);
        EXPECT_EQ(p.defaultValue(), r.def);
        EXPECT_EQ(p.value(), r.def);
        EXPECT_EQ(p.min(), r.min);
        EXPECT_EQ(p.max(), r.max);
        EXPECT_EQ(p.step(), r.step);
        EXPECT_EQ(p.label(), r.label);
        EXPECT_EQ(p.canAutomate(), r.automatable);
        EXPECT_EQ(p.shape(), IParam::Shape::ShapeLinear);
        EXPECT_EQ(p.group(), "");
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
    EXPECT_EQ(on, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(plugin.param(i)->name(), "Led button " + std::to_string(i));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(plugin.param(304 + i)->name(), "Pattern button" + std::to_string(i));
        EXPECT_EQ(plugin.param(304 + i)->displayName(), "Pattern button " + std::to_string(i));
    }
    int syncOn = 0;
    for (int i = param::kStop; i <= param::kMidiPlay; ++i)
        syncOn += plugin.param(i)->value() == 1.0;
    EXPECT_EQ(syncOn, 1);
}

TEST(ParameterTable, ConfigurationRecord) {
    Corvane plugin;
    const PluginConfig& c = plugin.config();
    EXPECT_EQ(c.paramCount, 337);
    EXPECT_EQ(c.presetCount, 1);
    EXPECT_EQ(c.channelLayout, "0-2");
    EXPECT_EQ(c.pluginName, "Corvane");
    EXPECT_EQ(c.productName, "Corvane");
    EXPECT_EQ(c.makerName, "Velmora");
    EXPECT_EQ(c.latency, 0);
    EXPECT_TRUE(c.midiIn);
    EXPECT_FALSE(c.midiOut);
    EXPECT_FALSE(c.mpe);
    EXPECT_FALSE(c.stateChunks);
    EXPECT_EQ(c.pluginType, 1);
    EXPECT_TRUE(c.hasEditor);
    EXPECT_EQ(c.editorWidth, 1130);
    EXPECT_EQ(c.editorHeight, 840);
    EXPECT_EQ(c.editorMinWidth, 256);
    EXPECT_EQ(c.editorMaxWidth, 8192);
    EXPECT_EQ(c.editorMinHeight, 256);
    EXPECT_EQ(c.editorMaxHeight, 8192);
    EXPECT_FALSE(c.hostResize);
    EXPECT_EQ(c.bundleId, "");
}

} // namespace
