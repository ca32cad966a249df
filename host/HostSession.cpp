/*
 * Turns the stored settings into a running audio stream and open MIDI ports. Starting audio stops
 * the old stream, creates a driver if there is none, replaces device names the driver does not
 * list, resets the plug-in and adapter, and only then opens the stream. These steps work on one
 * live record, which is saved again when a name was replaced.
 */
#include "HostSession.h"

#include <algorithm>
#include <iostream>

#include "BlockAdapter.h"
#include "Drivers.h"
#include "IPlugAPP.h"
#include "MidiBackend.h"
#include "SettingsFile.h"

HostSession::HostSession(IPlugAPP& plugin, BlockAdapter& adapter, BackendFactory makeBackend,
                         MidiBackend& midi, const SettingsStore* store, MessageBox messageBox)
    : plugin_(plugin), adapter_(adapter), makeBackend_(std::move(makeBackend)), midi_(midi),
      store_(store), messageBox_(std::move(messageBox)) {}

HostSession::~HostSession() {
    stopAudio();
    midi_.closeInput();
    midi_.closeOutput();
}

void HostSession::loadSettings() {
    if (store_ != nullptr) store_->load(live_);
}

void HostSession::saveSettings() const {
    if (store_ != nullptr) store_->save(live_);
}

void HostSession::createAudioBackend() {
    stopAudio();
    // The old driver is destroyed before the next is made, so the session never owns two at once.
    backend_.reset();
    backend_ = makeBackend_(live_.driver);
}

void HostSession::stopAudio() {
    if (backend_) backend_->stopStream();
    running_.reset();
}

bool HostSession::resolveAudioDevices() {
    std::vector<std::string> names;
    for (const auto& device : backend_->devices())
        names.push_back(device.name);
    auto listed = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };

    // Under the low-latency driver the output device serves both directions.
    const bool shared = live_.driver == drivers::kLowLatency;
    bool changed = false;
    bool ok = true;
    // With a shared device the output name decides here too: if unlisted, both names move to the
    // defaults; if listed, the input name stays as stored, even when it is not listed itself.
    if (!listed(shared ? live_.outputDevice : live_.inputDevice)) {
        if (const auto fallback = backend_->defaultInputDevice()) {
            live_.inputDevice = *fallback;
            changed = true;
        } else {
            ok = false;
        }
    }
    if (ok && !listed(live_.outputDevice)) {
        if (const auto fallback = backend_->defaultOutputDevice()) {
            live_.outputDevice = *fallback;
            changed = true;
        } else {
            ok = false;
        }
    }
    // Runs even if the output step failed, so a replaced input name is still kept.
    if (changed) saveSettings();
    return ok;
}

bool HostSession::startAudio() {
    stopAudio();
    // An existing driver is reused: a changed driver setting takes effect only through
    // createAudioBackend().
    if (!backend_) createAudioBackend();
    if (!resolveAudioDevices()) {
        messageBox_(kNoDeviceMessage, kNoDeviceCaption);
        return false;
    }
    plugin_.setSampleRate(live_.sampleRate);
    plugin_.resetCallback();
    adapter_.reset();
    const std::string error =
        backend_->startStream(live_.outputDevice, live_.sampleRate, live_.buffer, adapter_);
    if (!error.empty()) {
        std::cerr << "Corvane: audio stays off, the device refused the stream: " << error << '\n';
        return false;
    }
    // Copied only once the stream is open, so after each earlier return audioRunning() is false.
    running_ = live_;
    return true;
}

void HostSession::openMidiInput() {
    midi_.closeInput();
    if (live_.midiInput == kMidiOff) return;
    const auto ports = midi_.inputPorts();
    if (std::find(ports.begin(), ports.end(), live_.midiInput) == ports.end()) {
        live_.midiInput = kMidiOff;
        saveSettings();
        return;
    }
    // A listed port that fails to open keeps its name in the settings, so the next call tries it
    // again.
    if (!midi_.openInput(live_.midiInput))
        std::cerr << "Corvane: cannot open the MIDI input " << live_.midiInput << '\n';
}

void HostSession::openMidiOutput() {
    midi_.closeOutput();
    if (live_.midiOutput == kMidiOff) return;
    const auto ports = midi_.outputPorts();
    if (std::find(ports.begin(), ports.end(), live_.midiOutput) == ports.end()) {
        live_.midiOutput = kMidiOff;
        saveSettings();
        return;
    }
    if (!midi_.openOutput(live_.midiOutput))
        std::cerr << "Corvane: cannot open the MIDI output " << live_.midiOutput << '\n';
}
