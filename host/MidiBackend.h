#pragma once

#include <string>
#include <vector>

// The MIDI ports of the system: one input and one output may be open at a time.
// Used from the user-interface thread only; incoming messages go wherever the
// implementation was told to send them.
class MidiBackend {
public:
    virtual ~MidiBackend() = default;

    virtual std::vector<std::string> inputPorts() = 0;
    virtual std::vector<std::string> outputPorts() = 0;

    // Close the open port first; return false when the port cannot be opened.
    virtual bool openInput(const std::string& port) = 0;
    virtual void closeInput() = 0;
    virtual bool openOutput(const std::string& port) = 0;
    virtual void closeOutput() = 0;
};
