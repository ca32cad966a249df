#pragma once

#include <string>

// The standalone host's device settings: the record that "settings.ini" stores
// and Preferences edits. Defaults are the values a first run writes.
struct HostSettings {
    int driver = 0; // index into the host's driver list (0 everyday, 1 low latency)
    std::string inputDevice = "Default Device";
    std::string outputDevice = "Default Device";
    int input1 = 1; // 1-based channel numbers; input2 is input1 + 1
    int input2 = 2;
    int output1 = 1;
    int output2 = 2;
    int buffer = 512; // frames per device buffer
    int sampleRate = 44100;
    std::string midiInput = "off";
    std::string midiOutput = "off";
    int midiInputChannel = 0; // 0 = all, 1..16 = that channel
    int midiOutputChannel = 0;
    // The knobs' MIDI controllers (MIDI learn), "CC:PARAMETER ..." as
    // MidiLearn::text writes it; empty: none.
    std::string midiLearn;

    bool operator==(const HostSettings&) const = default;
};

// The MIDI port name that stands for "no port".
inline constexpr const char* kMidiOff = "off";
