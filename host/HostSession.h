#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AudioBackend.h"
#include "HostSettings.h"

class BlockAdapter;
class IPlugAPP;
class MidiBackend;
class SettingsStore;

// The standalone host's device state: the live settings, the record the
// running stream was opened with, the audio driver and the MIDI ports, and the
// rules that resolve stored names to real devices. User-interface thread only.
class HostSession {
public:
    using BackendFactory = std::function<std::unique_ptr<AudioBackend>(int driver)>;
    // Shows a message box (message, caption).
    using MessageBox = std::function<void(const std::string&, const std::string&)>;

    static constexpr const char* kNoDeviceMessage =
        "Please check your soundcard settings in Preferences";
    static constexpr const char* kNoDeviceCaption = "Error";

    // store may be null: nothing is then read or written.
    HostSession(IPlugAPP& plugin, BlockAdapter& adapter, BackendFactory makeBackend,
                MidiBackend& midi, const SettingsStore* store, MessageBox messageBox);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // The settings Preferences edits.
    HostSettings& settings() { return live_; }
    const HostSettings& settings() const { return live_; }
    // The record the running stream was opened with; empty while audio is off.
    const std::optional<HostSettings>& runningSettings() const { return running_; }

    void loadSettings();
    void saveSettings() const;

    // Stops audio and creates the driver that the settings select.
    void createAudioBackend();
    AudioBackend& audioBackend() { return *backend_; }
    MidiBackend& midi() { return midi_; }

    // Resolves the stored device names (falling back to the driver's defaults
    // and rewriting the file), resets the plug-in and starts the stream.
    // Returns false when audio stays off.
    bool startAudio();
    void stopAudio();
    bool audioRunning() const { return running_.has_value(); }

    // "off" closes the port; a name that is not listed becomes "off" and the
    // file is rewritten.
    void openMidiInput();
    void openMidiOutput();

private:
    bool resolveAudioDevices();

    IPlugAPP& plugin_;
    BlockAdapter& adapter_;
    BackendFactory makeBackend_;
    MidiBackend& midi_;
    const SettingsStore* store_;
    MessageBox messageBox_;
    HostSettings live_;
    std::optional<HostSettings> running_;
    std::unique_ptr<AudioBackend> backend_;
};
