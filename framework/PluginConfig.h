#pragma once

#include <cstdint>
#include <string>

// Static description of a plug-in, handed to the framework at construction.
struct PluginConfig {
    int paramCount = 0;
    int presetCount = 1;
    std::string channelLayout; // "inputs-outputs", e.g. "0-2"
    std::string pluginName;
    std::string productName;
    std::string makerName;
    uint32_t pluginCode = 0; // four-character codes
    uint32_t makerCode = 0;
    int latency = 0;
    bool midiIn = false;
    bool midiOut = false;
    bool mpe = false;
    bool stateChunks = false;
    int pluginType = 0; // 0 effect, 1 instrument, 2 MIDI effect
    bool hasEditor = false;
    int editorWidth = 0;
    int editorHeight = 0;
    int editorMinWidth = 0;
    int editorMaxWidth = 0;
    int editorMinHeight = 0;
    int editorMaxHeight = 0;
    bool hostResize = false;
    std::string bundleId;
};

constexpr uint32_t fourCharCode(const char (&c)[5]) {
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}
