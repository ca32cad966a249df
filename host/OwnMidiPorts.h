#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Corvane's own MIDI ports, as the system lists them to every program: under
// the ALSA sequencer the client is "Corvane" ("Corvane:MIDI in 128:0"), under
// JACK the MIDI clients are "Corvane MIDI in" and "Corvane MIDI out". Playing
// into one of them from Corvane itself would be a loop, so they are never
// offered.
namespace own_midi_ports {

inline bool isOwn(std::string_view port) {
    for (const std::string_view client : {"Corvane:", "Corvane MIDI in:", "Corvane MIDI out:"})
        if (port.substr(0, client.size()) == client) return true;
    return false;
}

inline std::vector<std::string> without(std::vector<std::string> ports) {
    ports.erase(
        std::remove_if(ports.begin(), ports.end(), [](const std::string& p) { return isOwn(p); }),
        ports.end());
    return ports;
}

} // namespace own_midi_ports
