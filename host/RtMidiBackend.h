#pragma once

#include <memory>
#include <string>

#include "MidiBackend.h"

class MidiInputQueue;
class RtMidiIn;
class RtMidiOut;

// A MidiBackend on RtMidi: the ALSA sequencer, or JACK MIDI when the sequencer
// cannot be opened (no /dev/snd/seq); WinMM on Windows. Incoming short
// messages go to the queue stamped with their arrival (ArrivalStamp), MIDI
// clock among them; system-exclusive and active sensing are accepted. The output port is opened but
// nothing is sent.
//
// A client (under JACK one per direction, "Corvane MIDI in" / "Corvane MIDI
// out") exists only while its port is open: every client in a JACK graph
// costs the server time each period, and with MIDI off none is made. Listing
// the ports takes a client for the moment of the listing.
class RtMidiBackend final : public MidiBackend {
public:
    explicit RtMidiBackend(MidiInputQueue& queue);
    ~RtMidiBackend() override;

    // "ALSA", "JACK" or (on Windows) "WinMM".
    const char* apiName() const;

    std::vector<std::string> inputPorts() override;
    std::vector<std::string> outputPorts() override;
    bool openInput(const std::string& port) override;
    void closeInput() override;
    bool openOutput(const std::string& port) override;
    void closeOutput() override;

    // Whether the clients exist now (for tests: none while both ports are off).

private:
    std::unique_ptr<RtMidiIn> makeInput() const;
    std::unique_ptr<RtMidiOut> makeOutput() const;
    // Under JACK MIDI: when the server that our clients belong to has quit
    // (even if a new one runs now), touching those clients again crashes
    // inside libjack, so they are abandoned, not closed, and new ones made,
    // which open the ports of the same names where the new server has them.
    void renewIfServerGone();
    bool serverGone(const char* clientName) const;

    MidiInputQueue& queue_;
    bool jack_ = false;
    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<RtMidiOut> out_;
    std::string inputName_; // the open ports, reopened on new clients
    std::string outputName_;
};
