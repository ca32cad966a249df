#pragma once

#include <array>
#include <vector>

#include "Corvane.h"

// A started instrument as a host leaves it: parameters reset, stream reset at 44100 Hz.
struct PluginRig {
    explicit PluginRig(double rate = 44100.0) {
        plugin.parameterReset();
        plugin.setSampleRate(rate);
        plugin.resetCallback();
    }
    // Renders one block; returns channel 0 and checks channel 1 is identical.
    const std::vector<double>& block(int frames = 64) {
        left.assign(static_cast<size_t>(frames), -99.0);
        right.assign(static_cast<size_t>(frames), -99.0);
        double* outs[2] = {left.data(), right.data()};
        plugin.blockCallback(nullptr, outs, frames);
        channelsDiffer |= left != right;
        return left;
    }
    void midi(int offset, int status, int d1, int d2) {
        plugin.midiCallback(MidiMessage{offset, static_cast<uint8_t>(status),
                                        static_cast<uint8_t>(d1), static_cast<uint8_t>(d2)});
    }
    void set(int index, double value) { plugin.setParameterFromUser(index, value); }

    Corvane plugin;
    std::vector<double> left, right;
    bool channelsDiffer = false;
};
