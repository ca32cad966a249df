#pragma once

#include <optional>
#include <string>
#include <vector>

class TransportSource;

// What the audio stream asks of the program: interleaved float frames.
class AudioRenderer {
public:
    virtual ~AudioRenderer() = default;
    // Audio thread. Fills frameCount frames of channelCount interleaved samples.
    virtual void render(float* interleaved, int frameCount, int channelCount) = 0;
};

struct AudioDeviceInfo {
    std::string name;
    bool probed = true; // false: the back-end lists it but could not query it
    int inputChannels = 0;
    int outputChannels = 0;
    std::vector<int> sampleRates;
};

// One audio driver (ALSA, JACK, or a test double): its devices and at most one
// output stream. Used from the user-interface thread only.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Every device the driver reports, probed or not.
    virtual std::vector<AudioDeviceInfo> devices() = 0;
    // The driver's default device for each direction, if it has one.
    virtual std::optional<std::string> defaultInputDevice() = 0;
    virtual std::optional<std::string> defaultOutputDevice() = 0;

    // Opens and starts a two-channel output stream on the first channels of the
    // named device. Returns an empty string on success, else the driver's reason.
    virtual std::string startStream(const std::string& outputDevice, int sampleRate,
                                    int bufferFrames, AudioRenderer& renderer) = 0;
    virtual void stopStream() = 0;
    virtual bool streamRunning() const = 0;

    // A sound server that fixes the sample rate and the period for every
    // client (JACK): the stream runs at these whatever was asked for.
    struct ServerClock {
        int sampleRate = 0;
        int period = 0;
    };
    virtual std::optional<ServerClock> serverClock() { return std::nullopt; }

    // The driver's transport (JACK's), which "Host Sync" follows; null when
    // the driver has none. Lives as long as the backend; readable while a
    // stream runs.
    virtual TransportSource* transport() { return nullptr; }

    // A driver-supplied settings panel; none of the Linux drivers has one.
    virtual bool hasControlPanel() const { return false; }
    virtual void showControlPanel() {}
};
