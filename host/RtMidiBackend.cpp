#include "RtMidiBackend.h"

#include "OwnMidiPorts.h"

#include <RtMidi.h>

#include "ArrivalClock.h"
#include "MidiInputQueue.h"
#ifdef _WIN32
// WinMM only: no server that could go away.
namespace {
bool alsaSequencerOpens() {
    return true;
}
bool jackClientListed(const char*) {
    return true;
}
constexpr RtMidi::Api kSystemApi = RtMidi::WINDOWS_MM;
} // namespace
#else
#include <alsa/asoundlib.h>

#include "JackProbe.h"

namespace {
// A trial open, closed again at once: only its success matters, and a failure makes the
// constructor choose JACK.
bool alsaSequencerOpens() {
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) return false;
    snd_seq_close(seq);
    return true;
}
constexpr RtMidi::Api kSystemApi = RtMidi::LINUX_ALSA;
} // namespace
#endif

namespace {

// Without a callback RtMidi prints warnings (a missing JACK server on every
// port listing) and throws on errors; failures are reported by return values.
void quiet(RtMidiError::Type, const std::string&, void*) {}

// MIDI driver thread: short messages become MidiMessages for the next block,
// stamped with when they came (MIDI clock is placed by it).
void receive(double deltaTime, std::vector<unsigned char>* bytes, void* user) {
    // Each input port has a thread of its own that calls here.
    thread_local ArrivalStamp arrival;
    const int64_t stamp = arrival.stamp(steadyNanoseconds(), deltaTime);
    if (bytes == nullptr || bytes->empty() || bytes->size() > 3) return;
    MidiMessage m;
    m.status = (*bytes)[0];
    m.data1 = bytes->size() > 1 ? (*bytes)[1] : 0;
    m.data2 = bytes->size() > 2 ? (*bytes)[2] : 0;
    static_cast<MidiInputQueue*>(user)->push(m, stamp);
}

constexpr const char* kJackInName = "Corvane MIDI in";
constexpr const char* kJackOutName = "Corvane MIDI out";

template <class Port> std::vector<std::string> portNames(Port& port) {
    std::vector<std::string> names;
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        std::string name = port.getPortName(i);
        // A port that disappears after the count was taken gives an empty name, which is left out.
        if (!name.empty()) names.push_back(std::move(name));
    }
    return own_midi_ports::without(std::move(names));
}

// Looks the port up by name each time, since port numbers shift as devices come and go. The first
// of several equal names wins; false means no match or a failed open.
template <class Port> bool openByName(Port& port, const std::string& name, const char* ownName) {
    port.closePort();
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        if (port.getPortName(i) != name) continue;
        port.openPort(i, ownName);
        return port.isPortOpen();
    }
    return false;
}

} // namespace

const char* RtMidiBackend::apiName() const {
#ifdef _WIN32
    return "WinMM";
#else
    return jack_ ? "JACK" : "ALSA";
#endif
}

RtMidiBackend::RtMidiBackend(MidiInputQueue& queue) : queue_(queue), jack_(!alsaSequencerOpens()) {}

// Under JACK every RtMidi object is a client of its own; distinct names keep
// "Corvane" for the audio client.
std::unique_ptr<RtMidiIn> RtMidiBackend::makeInput() const {
    auto in = std::make_unique<RtMidiIn>(jack_ ? RtMidi::UNIX_JACK : kSystemApi,
                                         jack_ ? kJackInName : "Corvane");
    in->setErrorCallback(&quiet);
    // System exclusive is dropped in receive(); timing (MIDI clock) is let in.
    in->ignoreTypes(false, false, false);
    in->setCallback(&receive, &queue_);
    return in;
}

std::unique_ptr<RtMidiOut> RtMidiBackend::makeOutput() const {
    auto out = std::make_unique<RtMidiOut>(jack_ ? RtMidi::UNIX_JACK : kSystemApi,
                                           jack_ ? kJackOutName : "Corvane");
    out->setErrorCallback(&quiet);
    return out;
}

bool RtMidiBackend::serverGone(const char* clientName) const {
    return jack_ && !jackClientListed(clientName);
}

void RtMidiBackend::renewIfServerGone() {
    // A few bytes and the dead clients' handles are left behind on purpose.
    if (in_ && serverGone(kJackInName)) {
        // Giving up ownership without running the destructor is what keeps libjack from being
        // called with the dead client.
        in_.release();
        in_ = makeInput();
        if (!openByName(*in_, inputName_, "MIDI in")) {
            // The new server has no such port, so this direction ends up closed, just as after
            // closeInput.
            inputName_.clear();
            in_.reset();
        }
    }
    if (out_ && serverGone(kJackOutName)) {
        out_.release();
        out_ = makeOutput();
        if (!openByName(*out_, outputName_, "MIDI out")) {
            outputName_.clear();
            out_.reset();
        }
    }
}

RtMidiBackend::~RtMidiBackend() {
    // Dead clients are dropped before the close calls; otherwise the renewal inside closeInput
    // would build new clients and reconnect the output in the middle of destruction.
    if (in_ && serverGone(kJackInName)) in_.release();
    if (out_ && serverGone(kJackOutName)) out_.release();
    closeInput();
    closeOutput();
}

std::vector<std::string> RtMidiBackend::inputPorts() {
    renewIfServerGone();
    if (in_) return portNames(*in_);
    return portNames(*makeInput()); // a client for the listing only
}

std::vector<std::string> RtMidiBackend::outputPorts() {
    renewIfServerGone();
    if (out_) return portNames(*out_);
    return portNames(*makeOutput());
}

bool RtMidiBackend::openInput(const std::string& port) {
    closeInput();
    in_ = makeInput();
    const bool open = openByName(*in_, port, "MIDI in");
    in_->ignoreTypes(false, false, false);
    inputName_ = open ? port : std::string();
    if (!open) in_.reset();
    return open;
}

void RtMidiBackend::closeInput() {
    // Cleared before the renewal, so that a replacement client does not reconnect the port being
    // closed. The renewal covers both directions: closing the input can also replace a dead output
    // client.
    inputName_.clear();
    renewIfServerGone();
    in_.reset(); // closes the port with the client
}

bool RtMidiBackend::openOutput(const std::string& port) {
    closeOutput();
    out_ = makeOutput();
    const bool open = openByName(*out_, port, "MIDI out");
    outputName_ = open ? port : std::string();
    if (!open) out_.reset();
    return open;
}

void RtMidiBackend::closeOutput() {
    outputName_.clear();
    renewIfServerGone();
    out_.reset();
}
