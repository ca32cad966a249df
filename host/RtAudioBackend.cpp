#include "RtAudioBackend.h"

#include <RtAudio.h>
#include <chrono>
#include <iostream>
#include <thread>

#include "Drivers.h"
#ifndef _WIN32
#include "JackProbe.h"
#include "JackTransport.h"
#endif

namespace {

int renderCallback(void* output, void* /*input*/, unsigned int frames, double /*streamTime*/,
                   RtAudioStreamStatus /*status*/, void* user) {
    static_cast<AudioRenderer*>(user)->render(static_cast<float*>(output), static_cast<int>(frames),
                                              2);
    return 0;
}

// Audio thread, on a failure of the device thread (a WASAPI client that will
// not start, a device that went away): RtAudio has stopped the stream before
// calling this, and the user-interface thread notices through streamRunning().
// Without this callback RtAudio would throw on its own thread and end the
// program.
void streamFailed(RtAudioError::Type, const std::string&) {}

RtAudio::Api api(int driver) {
#ifdef _WIN32
    return driver == drivers::kValues[1] ? RtAudio::WINDOWS_WASAPI : RtAudio::WINDOWS_DS;
#else
    return driver == drivers::kLowLatency ? RtAudio::UNIX_JACK : RtAudio::LINUX_ALSA;
#endif
}

} // namespace

RtAudioBackend::RtAudioBackend(int driver)
    : jack_(api(driver) == RtAudio::UNIX_JACK), rt_(std::make_unique<RtAudio>(api(driver))) {
    // Warnings would be printed from the audio thread; failures are reported
    // through the exceptions caught below.
    rt_->showWarnings(false);
#ifndef _WIN32
    if (jack_) transport_ = std::make_unique<JackTransport>();
#endif
}

RtAudioBackend::~RtAudioBackend() {
    stopStream();
}

std::vector<AudioDeviceInfo> RtAudioBackend::devices() {
    std::vector<AudioDeviceInfo> out;
    const unsigned count = rt_->getDeviceCount();
    for (unsigned i = 0; i < count; ++i) {
        AudioDeviceInfo d;
        try {
            const RtAudio::DeviceInfo info = rt_->getDeviceInfo(i);
            d.name = info.name;
            d.probed = info.probed;
            d.inputChannels = static_cast<int>(info.inputChannels);
            d.outputChannels = static_cast<int>(info.outputChannels);
            for (unsigned rate : info.sampleRates)
                d.sampleRates.push_back(static_cast<int>(rate));
        } catch (const RtAudioError&) {
            d.probed = false;
        }
        out.push_back(std::move(d));
    }
    return out;
}

std::optional<std::string> RtAudioBackend::defaultDevice(bool input) {
    const unsigned count = rt_->getDeviceCount();
    const unsigned index = input ? rt_->getDefaultInputDevice() : rt_->getDefaultOutputDevice();
    const auto usable = [&](unsigned i) -> std::optional<std::string> {
        if (i >= count) return std::nullopt;
        try {
            const RtAudio::DeviceInfo info = rt_->getDeviceInfo(i);
            if (!info.probed || (input ? info.inputChannels : info.outputChannels) == 0)
                return std::nullopt;
            return info.name;
        } catch (const RtAudioError&) {
            return std::nullopt;
        }
    };
    if (auto name = usable(index)) return name;
#ifdef _WIN32
    // DirectSound's default entries ("Primary Sound Capture Driver") do not
    // always probe; the first device that does serves that direction.
    for (unsigned i = 0; i < count; ++i)
        if (auto name = usable(i)) return name;
#endif
    return std::nullopt;
}

std::optional<std::string> RtAudioBackend::defaultInputDevice() {
    return defaultDevice(true);
}

std::optional<std::string> RtAudioBackend::defaultOutputDevice() {
    return defaultDevice(false);
}

std::string RtAudioBackend::startStream(const std::string& outputDevice, int sampleRate,
                                        int bufferFrames, AudioRenderer& renderer) {
    stopStream();
    const auto list = devices();
    unsigned id = 0;
    while (id < list.size() && list[id].name != outputDevice)
        ++id;
    if (id == list.size()) return "no device named \"" + outputDevice + "\"";

    RtAudio::StreamParameters params;
    params.deviceId = id;
    params.nChannels = 2;
    params.firstChannel = 0;
    RtAudio::StreamOptions options;
    options.streamName = kJackClientName;
    unsigned frames = static_cast<unsigned>(bufferFrames);
    renderer_ = &renderer;
#ifndef _WIN32
    // Without a transport client Host Sync stands; the sound plays all the same.
    if (transport_) transport_->open();
#endif
    try {
        rt_->openStream(&params, nullptr, RTAUDIO_FLOAT32, static_cast<unsigned>(sampleRate),
                        &frames, &renderCallback, renderer_, &options, &streamFailed);
        // With the callback set, a failure to start is reported there, not thrown.
        rt_->startStream();
        if (!rt_->isStreamRunning()) throw RtAudioError("the device did not start the stream");
    } catch (const RtAudioError& e) {
        if (rt_->isStreamOpen()) rt_->closeStream();
        renderer_ = nullptr;
#ifndef _WIN32
        if (transport_) transport_->close();
#endif
        return e.getMessage();
    }
    return {};
}

void RtAudioBackend::stopStream() {
    // When the JACK server quits, RtAudio closes the stream from a thread of
    // its own; stopping it here at the same time would free the client twice.
    // If our client is gone from the server, let that thread finish instead.
#ifndef _WIN32
    if (jack_ && rt_->isStreamOpen() && !jackClientListed(kJackClientName)) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (rt_->isStreamOpen() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
#endif
    try {
        // Not stopStream: that waits for the callback to play out the last
        // buffer, which never comes when the server has just quit.
        if (rt_->isStreamRunning()) rt_->abortStream();
    } catch (const RtAudioError&) {
        // Closing below still releases the device.
    }
    if (rt_->isStreamOpen()) rt_->closeStream();
    renderer_ = nullptr;
#ifndef _WIN32
    if (transport_) transport_->close();
#endif
    // When the JACK server quits, RtAudio's shutdown handler writes a line to
    // std::cerr on libjack's notification thread, and the jack_client_close
    // of RtAudio's closing thread cancels that thread (libjack cancels it
    // asynchronously), now and then in the middle of the write. libstdc++
    // then marks std::cerr bad, and every later line written to it by this
    // program is lost. The closing thread has finished once the stream is
    // closed, so std::cerr is made usable again here.
    std::cerr.clear();
}

bool RtAudioBackend::streamRunning() const {
    return rt_->isStreamRunning();
}

std::optional<AudioBackend::ServerClock> RtAudioBackend::serverClock() {
#ifndef _WIN32
    if (jack_) {
        if (const auto clock = jackServerClock())
            return ServerClock{clock->sampleRate, clock->period};
    }
#endif
    return std::nullopt;
}

TransportSource* RtAudioBackend::transport() {
#ifndef _WIN32
    return transport_.get();
#else
    return nullptr;
#endif
}
