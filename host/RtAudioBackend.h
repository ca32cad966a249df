#pragma once

#include <memory>

#include "AudioBackend.h"

class RtAudio;
class JackTransport;

// An AudioBackend on RtAudio: driver 0 is ALSA, driver 1 is JACK (on Windows
// DirectSound and WASAPI, see Drivers.h). Under JACK the client is called
// "Corvane" and is connected to the chosen device's ports; a second client,
// "Corvane transport", reads the server's transport while a stream runs.
class RtAudioBackend final : public AudioBackend {
public:
    explicit RtAudioBackend(int driver);
    ~RtAudioBackend() override;

    std::vector<AudioDeviceInfo> devices() override;
    std::optional<std::string> defaultInputDevice() override;
    std::optional<std::string> defaultOutputDevice() override;
    std::string startStream(const std::string& outputDevice, int sampleRate, int bufferFrames,
                            AudioRenderer& renderer) override;
    void stopStream() override;
    bool streamRunning() const override;
    // Under JACK: the running server's rate and period.
    std::optional<ServerClock> serverClock() override;
    // Under JACK: the server's transport, read through a client of its own
    // while a stream runs.
    TransportSource* transport() override;

private:
    std::optional<std::string> defaultDevice(bool input);

    static constexpr const char* kJackClientName = "Corvane";

    bool jack_;
    std::unique_ptr<RtAudio> rt_;
    AudioRenderer* renderer_ = nullptr;
#ifndef _WIN32
    std::unique_ptr<JackTransport> transport_; // under JACK only
#endif
};
