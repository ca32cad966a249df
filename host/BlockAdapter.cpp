#include "BlockAdapter.h"

#include <chrono>

#include "CallbackTimer.h"
#include "IPlugAPP.h"
#include "MidiInputQueue.h"

void BlockAdapter::prepare(double sampleRate) {
    driver_.prepare(sampleRate);
    // A new stream knows no host time until its transport (if any) tells:
    // none is left over from a stream under another driver.
    driver_.plugin().setTimeInfo(HostTimeInfo{});
    follower_.reset();
    lastCallFrames_ = 0;
    blockUnreported_ = false;
    if (observer_ != nullptr) observer_->streamReset();
}

void BlockAdapter::setTransport(TransportSource* transport) {
    transport_ = transport;
    follower_.reset();
}

void BlockAdapter::render(float* interleaved, int frameCount, int channelCount) {
    if (timer_ == nullptr) {
        renderFrames(interleaved, frameCount, channelCount);
        return;
    }
    // steady_clock reads the clock without a system call (vDSO).
    const auto start = std::chrono::steady_clock::now();
    renderFrames(interleaved, frameCount, channelCount);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    timer_->record(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count(),
                   frameCount);
}

HostTimeInfo BlockAdapter::readTransport(int frameCount) {
    IPlugAPP& plugin = driver_.plugin();
    TransportReading reading;
    const int64_t since = lastCallFrames_;
    lastCallFrames_ = frameCount;
    if (!transport_->read(reading)) {
        follower_.reset();
        return HostTimeInfo{}; // no transport: stopped, no position
    }
    const IParam* tempo = tempoParameter_ >= 0 ? plugin.param(tempoParameter_) : nullptr;
    return follower_.follow(reading, plugin.sampleRate(),
                            tempo != nullptr ? tempo->value() : HostTimeInfo{}.tempo, since);
}

void BlockAdapter::renderFrames(float* interleaved, int frameCount, int channelCount) {
    IPlugAPP& plugin = driver_.plugin();
    const bool timed = transport_ != nullptr;
    const HostTimeInfo callTime = timed ? readTransport(frameCount) : HostTimeInfo{};
    // The callback frame the next new block starts on.
    int blockStart = driver_.framesBeforeNextBlock();
    driver_.pull(interleaved, frameCount, channelCount, [&] {
        if (blockUnreported_ && observer_ != nullptr) observer_->blockRendered();
        blockUnreported_ = true;
        MidiMessage message;
        while (midi_.pop(message))
            plugin.midiCallback(message);
        if (keys_ != nullptr)
            while (keys_->pop(message))
                plugin.midiCallback(message);
        if (timed) {
            plugin.setTimeInfo(callTime.advancedBy(blockStart, plugin.sampleRate()));
            blockStart += kBlockSize;
        }
    });
    if (blockUnreported_ && observer_ != nullptr) {
        observer_->blockRendered();
        blockUnreported_ = false;
    }
}
