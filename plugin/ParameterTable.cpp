#include "ParameterTable.h"

#include <string>

#include "IPlugAPP.h"
#include "ParameterIds.h"
#include "PluginIdentity.h"

PluginConfig corvaneConfig() {
    PluginConfig c;
    c.paramCount = param::kCount;
    c.channelLayout = "0-2";
    c.pluginName = identity::kName;
    c.makerName = identity::kVendor;
    c.editorWidth = 1130;
    c.editorHeight = 840;
    c.editorMinWidth = 256;
    c.editorMaxWidth = 8192;
    c.editorMinHeight = 256;
    c.editorMaxHeight = 8192;
    return c;
}

void declareParameters(IPlugAPP& plugin) {
    // Whether a host may automate a parameter is the role table's.
    auto flags = [](int index) {
        return parameterRole(index).automatable ? IParam::kFlagNone : IParam::kFlagCannotAutomate;
    };
    auto sw = [&](int index, const std::string& name, bool on, const char* label) {
        plugin.param(index)->initSwitch(name, on, label, flags(index));
    };
    auto cont = [&](int index, const char* name, double def, double min, double max, double step,
                    const char* label) {
        plugin.param(index)->initContinuous(name, def, min, max, step, label, flags(index));
    };

    for (int i = 0; i < param::kLedButtons; ++i)
        sw(param::kLedButton0 + i, "Led button " + std::to_string(i), false, "On/Off");
    for (int i = 0; i < param::kGridCells; ++i)
        // Only the gate row (the last 16 cells) starts on.
        sw(param::kGridCell0 + i, "Sequencer button " + std::to_string(i), i >= 272, "On/Off");
    for (int i = 0; i < param::kPatternButtons; ++i) {
        // Stored without a blank like earlier files have them; read with one
        // like the other numbered families.
        sw(param::kPatternButton0 + i, "Pattern button" + std::to_string(i), false, "On/Off");
        plugin.param(param::kPatternButton0 + i)
            ->setDisplayName("Pattern button " + std::to_string(i));
    }
    sw(param::kLowerBank, "Octav 2", false, "On/Off");
    sw(param::kUpperBank, "Octav 3", false, "On/Off");

    cont(param::kCutOff, "Cut off", 500, 314, 2394, 1, "Hz");
    cont(param::kResonance, "Resonace", 50, 0, 100, 1, "%");
    sw(param::kWaveform, "Waveform", false, "");
    cont(param::kTuning, "Tuning", 440, 400, 480, 1, "Hz");
    cont(param::kEnvMode, "Env mode", 25, 0, 100, 1, "%");
    cont(param::kDecay, "Decay", 400, 200, 2000, 1, "ms");
    cont(param::kAccent, "Accent", 50, 0, 100, 1, "%");
    cont(param::kVolume, "Volume", -17, -75, 0, 0.1, "dB");
    cont(param::kTempo, "Tempo", 120, 10, 300, 1, "bpm");
    cont(param::kDrive, "Drive", 36.9, 0, 50, 1, "dB");

    sw(param::kStop, "Stop", false, "");
    sw(param::kHostSync, "Host Sync", false, "");
    sw(param::kKeySync, "Key Sync", false, "");
    sw(param::kInternalSync, "Internal Sync", true, "");
    sw(param::kMidiPlay, "Midi Play", false, "");
    plugin.param(param::kLoopSize)->initInteger("Loop size", 1, 1, 24, "");
    // Copying is done from the pattern keys' menu; the switch does nothing, so
    // a host is not offered it.
    sw(param::kPatternCopy, "Pattern copy", false, "");
    sw(param::kPatternClear, "Pattern clear", false, "");
    sw(param::kPatternRandomize, "Pattern randomize", false, "");

    // What the panel calls them. The stored names stay as they are, because
    // saved songs, LV2 port symbols and automation refer to them.
    plugin.param(param::kLowerBank)->setDisplayName("Octave 2");
    plugin.param(param::kUpperBank)->setDisplayName("Octave 3");
    plugin.param(param::kResonance)->setDisplayName("Resonance");
    plugin.param(param::kEnvMode)->setDisplayName("Env mod");
}
