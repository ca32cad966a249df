#pragma once

#include <cstdint>
#include <string>

// Static description of a plug-in, handed to the framework at construction.
struct PluginConfig {
    int paramCount = 0;
    std::string channelLayout; // "inputs-outputs", e.g. "0-2"
    std::string pluginName;
    std::string makerName;
    int editorWidth = 0;
    int editorHeight = 0;
    int editorMinWidth = 0;
    int editorMaxWidth = 0;
    int editorMinHeight = 0;
    int editorMaxHeight = 0;
};
