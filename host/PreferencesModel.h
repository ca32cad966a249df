#pragma once

#include <optional>
#include <string>
#include <vector>

#include "AudioBackend.h"
#include "HostSettings.h"

class DeviceSetup;

// What the Preferences dialog shows and does, without the toolkit: the
// content, selection and enabled state of every list (addressed by control id,
// see PreferencesIds.h), the effect of each new selection, and the three
// buttons. The dialog asks for everything again after each change.
class PreferencesModel {
public:
    // Takes the snapshot that Cancel restores and lists the devices and ports.
    // A stored MIDI port that is not listed becomes "off" (file rewritten).
    explicit PreferencesModel(DeviceSetup& setup);

    std::vector<std::string> items(int id) const;
    // Index of the entry whose text equals the stored value, or -1.
    int selection(int id) const;
    bool enabled(int id) const;

    // A new selection in the list with this id.
    void choose(int id, int index);
    void pressConfig();

    void apply();
    // Both close the dialog afterwards.
    void ok();
    void cancel();

    const HostSettings& snapshot() const { return snapshot_; }

private:
    void listAudioDevices();
    void listMidiPorts();
    const AudioDeviceInfo* device(const std::string& name) const;
    std::vector<std::string> deviceNames(bool input) const;
    // The device whose input channels are used: the output device under the
    // low-latency driver.
    const std::string& inputSide() const;

    DeviceSetup& setup_;
    HostSettings snapshot_;
    bool runningAtOpen_;
    std::vector<AudioDeviceInfo> devices_;
    std::vector<std::string> midiInputs_;
    std::vector<std::string> midiOutputs_;
    std::optional<AudioBackend::ServerClock> clock_; // a JACK server's rate and period
};
