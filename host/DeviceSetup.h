#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AudioBackend.h"
#include "HostSettings.h"
#include "ShowMessage.h"

class BlockAdapter;
class IPlugAPP;
class MidiBackend;
class SettingsStore;

// The standalone host's device state: the live settings, the record the
// running stream was opened with, the audio driver and the MIDI ports, and the
// rules that resolve stored names to real devices. User-interface thread only.
class DeviceSetup {
public:
    using BackendFactory = std::function<std::unique_ptr<AudioBackend>(int driver)>;

    static constexpr const char* kNoDeviceCaption = "Error";
    // When the running stream ends by itself (the JACK server quit, the device
    // went away); captioned kNoDeviceCaption.
    static constexpr const char* kStreamLostMessage =
        "Audio has stopped: the audio device or server went away.\n"
        "When it is back, choose Apply or OK in Preferences to start audio again.";
    static constexpr const char* kSettingsCaption = "Settings not saved";
    // Audio could not start: what was tried and what to do, in a sentence
    // (audioProblemText). Shown with a way into Preferences where the front
    // end offers one (AudioProblemBox), else as a plain box captioned
    // kNoDeviceCaption.
    using AudioProblemBox = std::function<void(const std::string& message)>;
    // The first driver a first start (no settings file yet) tries: JACK when
    // a server answers, else ALSA.
    using FirstStartDriver = std::function<int()>;

    // store may be null: nothing is then read or written.
    DeviceSetup(IPlugAPP& plugin, BlockAdapter& adapter, BackendFactory makeBackend,
                MidiBackend& midi, const SettingsStore* store, ShowMessage messageBox);
    ~DeviceSetup();
    DeviceSetup(const DeviceSetup&) = delete;
    DeviceSetup& operator=(const DeviceSetup&) = delete;

    // The settings Preferences edits.
    HostSettings& settings() { return live_; }
    const HostSettings& settings() const { return live_; }
    // New MIDI learn pairings: kept in every copy of the settings (they are
    // no device setting, so no stream restarts for them) and written.
    void storeMidiLearn(const std::string& text);
    // The record the running stream was opened with; empty while audio is off.
    const std::optional<HostSettings>& runningSettings() const { return running_; }

    // A failed write leaves the file as it was and is shown in a message box:
    // once until a write succeeds again, and every time the user asked for
    // the write (OK in Preferences).
    void loadSettings();
    // Set before loadSettings(): on a first start the driver comes from here.
    void setFirstStartDriver(FirstStartDriver choose) { firstStartDriver_ = std::move(choose); }
    void setAudioProblemBox(AudioProblemBox box) { audioProblemBox_ = std::move(box); }
    // True when loadSettings() found no settings file.
    bool firstStart() const { return firstStart_; }
    void saveSettings(bool userRequested = false);

    // Stops audio and creates the driver that the settings select.
    void createAudioBackend();
    AudioBackend& audioBackend() { return *backend_; }
    MidiBackend& midi() { return midi_; }

    // Resolves the stored device names (falling back to the driver's defaults
    // and rewriting the file), resets the plug-in and starts the stream.
    // Returns false when audio stays off. A rate taken from a JACK server is
    // written to the file only with `writeRate` (not for Apply, which writes
    // nothing).
    bool startAudio(bool writeRate = true);
    void stopAudio();
    bool audioRunning() const { return running_.has_value(); }
    // Polled from the user-interface thread. When the stream that ran has
    // ended by itself, turns audio off, tells the user once and returns true.
    bool checkStream();

    // "off" closes the port; a name that is not listed becomes "off" and the
    // file is rewritten.
    void openMidiInput();
    void openMidiOutput();

private:
    bool resolveAudioDevices();
    // A JACK server runs at one rate and one period: stored values it does not
    // run at become the server's, and the file is rewritten.
    void followServerRate(bool write);
    void reportAudioProblem(const std::string& message);
    std::string driverName() const;
    void reportSaveFailure(const std::string& reason, bool userRequested);

    IPlugAPP& plugin_;
    BlockAdapter& adapter_;
    BackendFactory makeBackend_;
    MidiBackend& midi_;
    const SettingsStore* store_;
    ShowMessage messageBox_;
    HostSettings live_;
    std::optional<HostSettings> running_;
    std::unique_ptr<AudioBackend> backend_;
    bool saveFailureShown_ = false;
    bool firstStart_ = false;
    FirstStartDriver firstStartDriver_;
    AudioProblemBox audioProblemBox_;
};
