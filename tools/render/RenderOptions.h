#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ParameterAssignment.h"

enum class SampleFormat { Float32, Float64, Int16, Int24 };

struct RenderOptions {
    std::string outputPath;
    double seconds = 4.0;
    int sampleRate = 44100;
    std::vector<ParameterAssignment> settings; // --set, in command-line order
    std::string midiPath;
    std::string eventsPath;
    std::string statePath;      // --state: start from this saved state
    std::string saveStatePath;  // --save-state: write the state as it stands at the end
    std::string exportMidiPath; // --export-midi: the current pattern (or chain) as MIDI
    bool exportChain = false;
    SampleFormat format = SampleFormat::Float32;
    bool help = false;
    bool listParameters = false;

    // Length of the render: seconds x rate, rounded half up.
    int64_t frameCount() const;
};

struct ParsedOptions {
    RenderOptions options;
    std::optional<std::string> error;
};

// Parses the arguments after the program name. "--name value" and
// "--name=value" are both accepted. Checks everything that can be checked
// without the plug-in (parameter names are looked up later).
ParsedOptions parseRenderOptions(std::span<const std::string> args);

std::string renderUsage(const std::string& programName);

// Bytes per sample of one channel in the format.
int bytesPerSample(SampleFormat format);
