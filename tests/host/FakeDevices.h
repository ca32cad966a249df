/*
 * Stands in for the audio and MIDI devices and for the plug-in, so that host code can run without
 * hardware. A test fills the public fields, the overrides answer from them, and the test reads
 * back what was recorded. The audio fake and the plug-in each write to a log they only point to;
 * given the same vector, they show the order of stream stops, plug-in resets and stream starts.
 */
#pragma once

#include <string>
#include <vector>

#include "AudioBackend.h"
#include "IPlugAPP.h"
#include "MidiBackend.h"

// Test doubles for the device seam: scripted device lists and a log of calls.
struct FakeAudioBackend : AudioBackend {
    std::vector<AudioDeviceInfo> list;
    std::optional<std::string> defaultIn;
    std::optional<std::string> defaultOut;
    std::string refuseWith; // non-empty: startStream fails with this
    bool panel = false;
    bool running = false;
    int panelShown = 0;
    // Not owned; null turns logging off.
    std::vector<std::string>* log = nullptr;
    struct Start {
        std::string device;
        int rate;
        int buffer;
    };
    // Accepted starts only: a refused one shows in the log but not here.
    std::vector<Start> starts;

    std::vector<AudioDeviceInfo> devices() override { return list; }
    std::optional<std::string> defaultInputDevice() override { return defaultIn; }
    std::optional<std::string> defaultOutputDevice() override { return defaultOut; }
    std::string startStream(const std::string& device, int rate, int buffer,
                            AudioRenderer&) override {
        if (log) log->push_back("start " + device);
        if (!refuseWith.empty()) return refuseWith;
        starts.push_back({device, rate, buffer});
        running = true;
        return {};
    }
    void stopStream() override {
        // A stop with no stream running leaves no entry, so of two stops in a row only the first
        // is logged.
        if (running && log) log->push_back("stop");
        running = false;
    }
    bool streamRunning() const override { return running; }
    std::optional<ServerClock> clock; // set: a server fixes rate and period
    std::optional<ServerClock> serverClock() override { return clock; }
    TransportSource* transportSource = nullptr; // set: the driver has a transport
    TransportSource* transport() override { return transportSource; }
    bool hasControlPanel() const override { return panel; }
    void showControlPanel() override { ++panelShown; }
};

struct FakeMidi : MidiBackend {
    std::vector<std::string> ins;
    std::vector<std::string> outs;
    std::string openIn; // empty: closed
    std::string openOut;
    // Counts opens, not open ports: closing does not lower it, and opening the same port twice
    // gives 2.
    int inputOpens = 0;

    std::vector<std::string> inputPorts() override { return ins; }
    std::vector<std::string> outputPorts() override { return outs; }
    bool openInput(const std::string& port) override {
        // Takes any name, even one that `ins` does not list.
        openIn = port;
        ++inputOpens;
        return true;
    }
    void closeInput() override { openIn.clear(); }
    bool openOutput(const std::string& port) override {
        openOut = port;
        return true;
    }
    void closeOutput() override { openOut.clear(); }
};

// Records the calls the host makes on the plug-in.
struct RecordingPlugin : IPlugAPP {
    // Static because the base constructor needs the result before this object exists.
    static PluginConfig config() {
        PluginConfig c;
        c.channelLayout = "0-2";
        return c;
    }
    RecordingPlugin() : IPlugAPP(config()) {}
    std::vector<std::string>* log = nullptr;
    void resetCallback() override {
        // The cast keeps decimals out of the entry: 48000.0 is logged as "reset at 48000".
        if (log) log->push_back("reset at " + std::to_string(static_cast<int>(sampleRate())));
    }
};
