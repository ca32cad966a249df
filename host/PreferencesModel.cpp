/*
 * Edits the host settings in place on behalf of the preferences dialog and keeps a snapshot for
 * going back. For each control id, items() builds the list to show, selection() finds the current
 * setting in it, and choose() turns a list index back into a setting. Audio edits other than a
 * driver switch reach the stream only through apply() or ok(), while MIDI ports are reopened at
 * once. The device list belongs to the current audio backend, so it is read again whenever
 * choose() replaces that backend.
 */
#include "PreferencesModel.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "DeviceSetup.h"
#include "Drivers.h"
#include "MidiBackend.h"
#include "PreferencesIds.h"

namespace {

// A stored size that is not in this list is shown as no selection (-1).
constexpr std::array<int, 11> kBufferSizes{32, 64, 96, 128, 192, 256, 512, 1024, 2048, 4096, 8192};

// "1" .. "count"
std::vector<std::string> numbered(int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(std::to_string(i));
    return out;
}

int indexOf(const std::vector<std::string>& list, const std::string& text) {
    const auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool contains(const std::vector<std::string>& list, const std::string& text) {
    return indexOf(list, text) >= 0;
}

} // namespace

// The settings are copied before listAudioDevices() may overwrite the rate and buffer. A chosen
// MIDI port that is no longer listed is switched off and saved right away, without waiting for OK.
PreferencesModel::PreferencesModel(DeviceSetup& setup)
    : setup_(setup), snapshot_(setup.settings()), runningAtOpen_(setup.audioRunning()) {
    listAudioDevices();
    // Otherwise a stored 44100 under a 48000 server would look like an edit, and cancel() would
    // restart the audio for nothing.
    if (clock_) {
        // The server's facts are not an edit Cancel would have to undo.
        snapshot_.sampleRate = clock_->sampleRate;
        snapshot_.buffer = clock_->period;
    }
    listMidiPorts();
    HostSettings& s = setup_.settings();
    bool replaced = false;
    if (s.midiInput != kMidiOff && !contains(midiInputs_, s.midiInput)) {
        s.midiInput = kMidiOff;
        replaced = true;
    }
    if (s.midiOutput != kMidiOff && !contains(midiOutputs_, s.midiOutput)) {
        s.midiOutput = kMidiOff;
        replaced = true;
    }
    if (replaced) setup_.saveSettings();
}

// Devices that were not probed are left out, so device() finds nothing under their names.
void PreferencesModel::listAudioDevices() {
    devices_.clear();
    for (auto& d : setup_.audioBackend().devices())
        if (d.probed) devices_.push_back(std::move(d));
    // Under a server that fixes them, the rate and period shown are the
    // server's, and the settings take them.
    clock_ = setup_.audioBackend().serverClock();
    if (clock_) {
        setup_.settings().sampleRate = clock_->sampleRate;
        setup_.settings().buffer = clock_->period;
    }
}

void PreferencesModel::listMidiPorts() {
    midiInputs_ = setup_.midi().inputPorts();
    midiOutputs_ = setup_.midi().outputPorts();
}

// The pointer leads into devices_ and is invalid after the next listAudioDevices().
const AudioDeviceInfo* PreferencesModel::device(const std::string& name) const {
    for (const auto& d : devices_)
        if (d.name == name) return &d;
    return nullptr;
}

std::vector<std::string> PreferencesModel::deviceNames(bool input) const {
    std::vector<std::string> out;
    for (const auto& d : devices_)
        if ((input ? d.inputChannels : d.outputChannels) > 0) out.push_back(d.name);
    return out;
}

// The low-latency driver uses one device for both directions, so the output device's name stands
// for the input too.
const std::string& PreferencesModel::inputSide() const {
    const HostSettings& s = setup_.settings();
    return s.driver == drivers::kLowLatency ? s.outputDevice : s.inputDevice;
}

std::vector<std::string> PreferencesModel::items(int id) const {
    const AudioDeviceInfo* in = device(inputSide());
    const AudioDeviceInfo* out = device(setup_.settings().outputDevice);
    // An unlisted device counts as having no channels, which leaves its channel lists empty.
    const int inChannels = in ? in->inputChannels : 0;
    const int outChannels = out ? out->outputChannels : 0;
    switch (id) {
    case prefs::kDriver:
        return {drivers::kNames.begin(), drivers::kNames.end()};
    case prefs::kInputDevice:
        // Under the low-latency driver this lists devices with outputs, to match inputSide().
        return deviceNames(setup_.settings().driver != drivers::kLowLatency);
    case prefs::kOutputDevice:
        return deviceNames(false);
    case prefs::kBuffer: {
        if (clock_) return {std::to_string(clock_->period)}; // the server's, a fact
        std::vector<std::string> out;
        for (int b : kBufferSizes)
            out.push_back(std::to_string(b));
        return out;
    }
    case prefs::kSampleRate: {
        if (clock_) return {std::to_string(clock_->sampleRate)};
        // Rates both devices support; a device that is not listed restricts nothing.
        std::vector<int> rates;
        // With 44100 and 48000 on the input and 48000 and 96000 on the output, only 48000 is
        // offered. The order is the output device's.
        if (in && out) {
            for (int r : out->sampleRates)
                if (std::find(in->sampleRates.begin(), in->sampleRates.end(), r) !=
                    in->sampleRates.end())
                    rates.push_back(r);
        } else if (in || out) {
            rates = (in ? in : out)->sampleRates;
        }
        std::vector<std::string> text;
        for (int r : rates)
            text.push_back(std::to_string(r));
        return text;
    }
    case prefs::kInput1:
        // The second channel is the one after the first, so the list ends one short: four channels
        // offer 1 to 3.
        return numbered(inChannels - 1);
    case prefs::kInput2:
        return numbered(inChannels);
    case prefs::kOutput1:
        return numbered(outChannels - 1);
    case prefs::kOutput2:
        return numbered(outChannels);
    case prefs::kMidiInput:
    case prefs::kMidiOutput: {
        std::vector<std::string> out{kMidiOff};
        const auto& ports = id == prefs::kMidiInput ? midiInputs_ : midiOutputs_;
        out.insert(out.end(), ports.begin(), ports.end());
        return out;
    }
    case prefs::kMidiInputChannel:
    case prefs::kMidiOutputChannel: {
        // "all" takes index 0, so the index of each other entry equals its channel number and can
        // be stored directly.
        std::vector<std::string> out{"all"};
        for (auto& n : numbered(16))
            out.push_back(n);
        return out;
    }
    default:
        return {};
    }
}

// The index counts within items(id), so both must change together. It is -1 when the setting is
// not in the list, such as a device that has gone.
int PreferencesModel::selection(int id) const {
    const HostSettings& s = setup_.settings();
    switch (id) {
    case prefs::kDriver:
        return drivers::indexOf(s.driver);
    case prefs::kInputDevice:
        return indexOf(items(id), inputSide());
    case prefs::kOutputDevice:
        return indexOf(items(id), s.outputDevice);
    case prefs::kBuffer:
        return indexOf(items(id), std::to_string(s.buffer));
    case prefs::kSampleRate:
        return indexOf(items(id), std::to_string(s.sampleRate));
    case prefs::kInput1:
        return indexOf(items(id), std::to_string(s.input1));
    case prefs::kInput2:
        return indexOf(items(id), std::to_string(s.input2));
    case prefs::kOutput1:
        return indexOf(items(id), std::to_string(s.output1));
    case prefs::kOutput2:
        return indexOf(items(id), std::to_string(s.output2));
    case prefs::kMidiInput:
        return indexOf(items(id), s.midiInput);
    case prefs::kMidiOutput:
        return indexOf(items(id), s.midiOutput);
    case prefs::kMidiInputChannel:
        return s.midiInputChannel;
    case prefs::kMidiOutputChannel:
        return s.midiOutputChannel;
    default:
        return -1;
    }
}

bool PreferencesModel::enabled(int id) const {
    const bool lowLatency = setup_.settings().driver == drivers::kLowLatency;
    if (id == prefs::kInputDevice) return !lowLatency;
    if (id == prefs::kBuffer || id == prefs::kSampleRate) return !clock_;
    if (id == prefs::kConfig) return lowLatency && setup_.audioBackend().hasControlPanel();
    return true;
}

// The index is checked against a freshly built list, and an index outside it changes nothing. The
// list is a copy, so text stays valid even when a case rebuilds the devices.
void PreferencesModel::choose(int id, int index) {
    const auto list = items(id);
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    const std::string& text = list[static_cast<std::size_t>(index)];
    HostSettings& s = setup_.settings();
    // Used only for lists made with std::to_string, so the whole text is a number.
    auto number = [&] {
        int value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    switch (id) {
    case prefs::kDriver: {
        // The index comes from the list of kNames, so kNames and kValues must keep the same order.
        const int driver = drivers::kValues[static_cast<std::size_t>(index)];
        // Choosing the current driver again must not replace the backend or reset the devices.
        if (driver == s.driver) return;
        s.driver = driver;
        // The new driver is stored first, then the backend is replaced and its devices are listed.
        // Only then can default names be picked, because the old ones may mean nothing to this
        // driver.
        setup_.createAudioBackend();
        listAudioDevices();
        const auto ins = deviceNames(true);
        const auto outs = deviceNames(false);
        s.inputDevice = ins.empty() ? std::string() : ins.front();
        s.outputDevice = outs.empty() ? std::string() : outs.front();
        s.output1 = 1;
        s.output2 = 2;
        break;
    }
    case prefs::kInputDevice:
        // Under the low-latency driver the input follows the output device, so a choice here is
        // refused.
        if (!enabled(id)) return;
        s.inputDevice = text;
        s.input1 = 1;
        s.input2 = 2;
        break;
    case prefs::kOutputDevice:
        s.outputDevice = text;
        // The new device may have fewer channels than the old pair needed, so the pair starts
        // again at 1 and 2.
        s.output1 = 1;
        s.output2 = 2;
        break;
    case prefs::kBuffer:
        s.buffer = number();
        break;
    case prefs::kSampleRate:
        s.sampleRate = number();
        break;
    case prefs::kInput1:
        s.input1 = number();
        // Choosing 3 gives the pair 3 and 4; the shortened list keeps the second within the
        // device's channels.
        s.input2 = s.input1 + 1;
        break;
    case prefs::kOutput1:
        s.output1 = number();
        s.output2 = s.output1 + 1;
        break;
    case prefs::kInput2:
    case prefs::kOutput2:
        // These follow the first channel; a choice of their own is refused.
        break;
    case prefs::kMidiInput:
        s.midiInput = text;
        // Opened at once, so the choice takes effect before OK.
        setup_.openMidiInput();
        break;
    case prefs::kMidiOutput:
        s.midiOutput = text;
        setup_.openMidiOutput();
        break;
    case prefs::kMidiInputChannel:
        s.midiInputChannel = index;
        break;
    case prefs::kMidiOutputChannel:
        s.midiOutputChannel = index;
        break;
    default:
        break;
    }
}

// The panel is shown only while a stream runs, even though the button is already enabled without
// one.
void PreferencesModel::pressConfig() {
    if (enabled(prefs::kConfig) && setup_.audioBackend().streamRunning())
        setup_.audioBackend().showControlPanel();
}

// Starts the audio with the edited settings but leaves the snapshot alone, so cancel() can still
// return to the state at opening.
void PreferencesModel::apply() {
    setup_.startAudio(false);
}

void PreferencesModel::ok() {
    // After an apply() that took effect, unchanged settings match the running ones and the stream
    // is not interrupted again. With nothing running it is started in any case.
    const auto& running = setup_.runningSettings();
    if (!running || *running != setup_.settings()) setup_.startAudio();
    setup_.saveSettings(true);
}

void PreferencesModel::cancel() {
    // A stream that ran when the dialog opened and was closed since (by a driver
    // switch) is restarted even when the fields ended up as they were.
    const bool streamLost = runningAtOpen_ && !setup_.audioRunning();
    // Without edits or a lost stream, the running audio is left untouched.
    if (setup_.settings() == snapshot_ && !streamLost) return;
    // MIDI ports reopened while the dialog was open stay as they are.
    setup_.settings() = snapshot_;
    // The snapshot may name another driver, so the settings are put back first, then the backend
    // is replaced, and the stream starts on it last.
    setup_.createAudioBackend();
    setup_.startAudio();
}
