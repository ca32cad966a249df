/*
 * Turns the stored settings into a running audio stream and open MIDI ports, and writes the
 * settings back when a stored name or rate has to give way to what the machine offers.
 * startAudio() is the main path: it stops the old stream, creates a driver if there is none,
 * settles devices and then rate, prepares the adapter and starts the stream. live_ holds the
 * settings being edited, while running_ is a copy that exists only while audio is on. Failures end
 * in a message box or a line on stderr, and the program goes on without that device.
 */
#include "DeviceSetup.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "BlockAdapter.h"
#include "Drivers.h"
#include "IPlugAPP.h"
#include "MidiBackend.h"
#include "SettingsFile.h"

DeviceSetup::DeviceSetup(IPlugAPP& plugin, BlockAdapter& adapter, BackendFactory makeBackend,
                         MidiBackend& midi, const SettingsStore* store, ShowMessage messageBox)
    : plugin_(plugin), adapter_(adapter), makeBackend_(std::move(makeBackend)), midi_(midi),
      store_(store), messageBox_(std::move(messageBox)) {}

DeviceSetup::~DeviceSetup() {
    stopAudio();
    midi_.closeInput();
    midi_.closeOutput();
}

void DeviceSetup::loadSettings() {
    if (store_ == nullptr) return;
    std::error_code ec;
    // Checked before the load, because the driver chosen for a first start has to be in live_ by
    // then. With the error code overload a path that cannot be queried gives false instead of
    // throwing, so it counts as a first start too.
    firstStart_ = !std::filesystem::exists(store_->filePath(), ec);
    // A first start takes the sound server the desktop runs, if any answers.
    if (firstStart_ && firstStartDriver_) live_.driver = firstStartDriver_();
    std::string reason;
    if (store_->load(live_, &reason))
        saveFailureShown_ = false;
    else
        reportSaveFailure(reason, false);
}

std::string DeviceSetup::driverName() const {
    const int index = drivers::indexOf(live_.driver);
    return index >= 0 ? drivers::kNames[static_cast<std::size_t>(index)] : "the audio driver";
}

void DeviceSetup::reportAudioProblem(const std::string& message) {
    if (audioProblemBox_)
        audioProblemBox_(message);
    else
        messageBox_(message, kNoDeviceCaption);
}

void DeviceSetup::saveSettings(bool userRequested) {
    if (store_ == nullptr) return;
    std::string reason;
    if (store_->save(live_, &reason))
        saveFailureShown_ = false;
    else
        reportSaveFailure(reason, userRequested);
}

void DeviceSetup::storeMidiLearn(const std::string& text) {
    live_.midiLearn = text;
    if (running_) running_->midiLearn = text;
    saveSettings(false);
}

void DeviceSetup::reportSaveFailure(const std::string& reason, bool userRequested) {
    // Every automatic write (start, fallbacks) would fail the same way; one box is enough.
    if (saveFailureShown_ && !userRequested) return;
    // Set before the box opens, so another automatic write that fails meanwhile stays quiet. The
    // next successful load or save clears it.
    saveFailureShown_ = true;
    messageBox_("The settings could not be saved to " + store_->filePath().string() + ":\n" +
                    reason +
                    "\nThe file was left as it was. Corvane goes on with the settings in use "
                    "now; they are not kept after it ends.",
                kSettingsCaption);
}

void DeviceSetup::createAudioBackend() {
    stopAudio();
    // The transport belongs to the backend and dies with it, so the adapter has to let go of its
    // pointer before the reset below.
    adapter_.setTransport(nullptr);
    backend_.reset();
    // A driver this build lacks (ASIO on Windows) becomes the everyday one.
    if (drivers::indexOf(live_.driver) < 0) {
        live_.driver = drivers::kValues[0];
        saveSettings();
    }
    backend_ = makeBackend_(live_.driver);
}

void DeviceSetup::stopAudio() {
    // Works with no backend and when audio is already off, so callers need not check first.
    if (backend_) backend_->stopStream();
    running_.reset();
}

bool DeviceSetup::resolveAudioDevices() {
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
    // With a shared device only the output name is looked up, so a stored input name that is no
    // longer listed does no harm while the output is present. If the output is missing, both names
    // are replaced by the driver's defaults, the input here and the output below.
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
    // Saved even when the result is false: an input that was replaced stays replaced although no
    // output was found.
    if (changed) saveSettings();
    return ok;
}

void DeviceSetup::followServerRate(bool write) {
    if (live_.driver != drivers::kLowLatency) return;
    if (const auto clock = backend_->serverClock()) {
        // Nothing to change means no write, so an ordinary start leaves the file alone.
        if (clock->sampleRate == live_.sampleRate && clock->period == live_.buffer) return;
        live_.sampleRate = clock->sampleRate;
        live_.buffer = clock->period;
        if (write) saveSettings();
        return;
    }
    for (const auto& device : backend_->devices()) {
        if (device.name != live_.outputDevice || device.sampleRates.empty()) continue;
        const auto& rates = device.sampleRates;
        // Without a server clock the device's own list decides: a stored 44100 stays if it is
        // listed, but with a list of only 48000 it becomes 48000. The buffer size is not touched
        // on this path.
        if (std::find(rates.begin(), rates.end(), live_.sampleRate) != rates.end()) return;
        live_.sampleRate = rates.front();
        // Without write the new rate still takes effect in live_; it just does not reach the file
        // yet.
        if (write) saveSettings();
        return;
    }
}

bool DeviceSetup::startAudio(bool writeRate) {
    stopAudio();
    if (!backend_) createAudioBackend();
    if (!resolveAudioDevices()) {
        const bool jack = live_.driver == drivers::kLowLatency;
        // The wording about falling back from JACK fits only a first start where the chooser
        // picked another driver; otherwise the message names the driver from the settings.
        std::string tried = firstStart_ && !jack && firstStartDriver_
                                ? "No JACK server answered, so Corvane tried ALSA, but "
                                : "Corvane tried " + driverName() + ", but ";
        tried += jack ? "no JACK server answered (is it running?)."
                      : "the driver lists no usable sound device.";
        reportAudioProblem(tried + " Choose a driver and device in Preferences; until then "
                                   "Corvane runs without sound.");
        return false;
    }
    // Has to come before prepare(), which sets the plug-in up for live_.sampleRate; the stream
    // below is opened at that same rate. Both adapter calls need the stream closed, which the
    // stopAudio() at the top sees to.
    followServerRate(writeRate);
    adapter_.prepare(live_.sampleRate);
    // Host Sync follows the driver's transport (JACK's) where it has one.
    adapter_.setTransport(backend_->transport());
    const std::string error =
        backend_->startStream(live_.outputDevice, live_.sampleRate, live_.buffer, adapter_);
    if (!error.empty()) {
        std::cerr << "Corvane: audio stays off, the device refused the stream: " << error << '\n';
        reportAudioProblem("Corvane tried " + driverName() + " device \"" + live_.outputDevice +
                           "\" at " + std::to_string(live_.sampleRate) + " Hz with a buffer of " +
                           std::to_string(live_.buffer) + " frames, but it refused: " + error +
                           ". Choose another device, rate or buffer size in Preferences; until "
                           "then Corvane runs without sound.");
        return false;
    }
    // Copied only once the stream has started, so a refused stream leaves running_ empty. Being a
    // copy, it keeps the values the stream was opened with while live_ is edited further.
    running_ = live_;
    return true;
}

bool DeviceSetup::checkStream() {
    // A stream closed through stopAudio() has no running_ record and so is not taken for a lost
    // one. The same record makes the message appear once: it is cleared before the box opens, and
    // later polls return here.
    if (!running_ || !backend_ || backend_->streamRunning()) return false;
    // The driver ended the stream (its server quit, the device went away).
    // Closing what is left makes the next start a fresh one.
    stopAudio();
    std::cerr << "Corvane: audio stopped: the audio device or server went away\n";
    messageBox_(kStreamLostMessage, kNoDeviceCaption);
    return true;
}

void DeviceSetup::openMidiInput() {
    // The old port is closed first in every case, so choosing "off" or a port that has vanished
    // also ends the earlier connection.
    midi_.closeInput();
    if (live_.midiInput == kMidiOff) return;
    const auto ports = midi_.inputPorts();
    if (std::find(ports.begin(), ports.end(), live_.midiInput) == ports.end()) {
        live_.midiInput = kMidiOff;
        saveSettings();
        return;
    }
    // A port that is listed but does not open keeps its name in the settings, so the next call
    // tries it again. Only a name missing from the list is changed to "off".
    if (!midi_.openInput(live_.midiInput))
        std::cerr << "Corvane: cannot open the MIDI input " << live_.midiInput << '\n';
}

// Follows the same rules as openMidiInput() but on its own setting, so losing the output port
// leaves the input's name and connection alone.
void DeviceSetup::openMidiOutput() {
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
