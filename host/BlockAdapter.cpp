/*
 * Serves each device callback by pulling fixed-size blocks from the host driver, and uses the
 * moment before each block to hand the plug-in its MIDI and host time. prepare() clears what an
 * earlier stream left behind; render() then wraps renderFrames(), timing it if a timer is set. The
 * transport and the arrival clock are read once at the start of a callback, and the function given
 * to pull() works from those readings for every block. streamFrame_ runs on across callbacks, so
 * clock messages and blocks are placed on one scale.
 */
#include "BlockAdapter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "CallbackTimer.h"
#include "IPlugAPP.h"
#include "MidiInputQueue.h"

void BlockAdapter::prepare(double sampleRate) {
    driver_.prepare(sampleRate);
    // A new stream knows no host time until its transport (if any) tells:
    // none is left over from a stream under another driver.
    driver_.plugin().setTimeInfo(HostTimeInfo{});
    follower_.reset();
    clock_.prepare(sampleRate);
    streamFrame_ = 0;
    clockTimed_ = false;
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

double BlockAdapter::fallbackTempo() {
    const IParam* tempo = tempoParameter_ >= 0 ? driver_.plugin().param(tempoParameter_) : nullptr;
    return tempo != nullptr ? tempo->value() : HostTimeInfo{}.tempo;
}

HostTimeInfo BlockAdapter::readTransport(int frameCount) {
    IPlugAPP& plugin = driver_.plugin();
    TransportReading reading;
    // The follower needs the length of the previous callback, so it is taken out before this one's
    // length replaces it. The swap comes before the read, so a failed read still leaves the right
    // length for the next callback.
    const int64_t since = lastCallFrames_;
    lastCallFrames_ = frameCount;
    if (!transport_->read(reading)) {
        follower_.reset();
        return HostTimeInfo{}; // no transport: stopped, no position
    }
    return follower_.follow(reading, plugin.sampleRate(), fallbackTempo(), since);
}

void BlockAdapter::renderFrames(float* interleaved, int frameCount, int channelCount) {
    IPlugAPP& plugin = driver_.plugin();
    const bool timed = transport_ != nullptr;
    const HostTimeInfo callTime = timed ? readTransport(frameCount) : HostTimeInfo{};
    const int64_t now = now_();
    const int64_t callStart = streamFrame_;
    streamFrame_ += frameCount;
    const double framesPerNanosecond = plugin.sampleRate() * 1e-9;
    // The callback frame the next new block starts on.
    int blockStart = driver_.framesBeforeNextBlock();
    driver_.pull(interleaved, frameCount, channelCount, [&] {
        // This runs just before a block is rendered, so a flag still set here means the block
        // before it is finished and can be reported.
        if (blockUnreported_ && observer_ != nullptr) observer_->blockRendered();
        blockUnreported_ = true;
        MidiMessage message;
        int64_t arrival = 0;
        while (midi_.pop(message, arrival)) {
            if (!MidiClockFollower::takes(message.status)) {
                plugin.midiCallback(message);
                continue;
            }
            // One callback late; a message that came while this callback
            // rendered (after now) is due at its end.
            const double due = static_cast<double>(frameCount) -
                               static_cast<double>(now - arrival) * framesPerNanosecond;
            // At 48000 Hz with 512 frames, a message stamped 4 ms before now is 192 frames old and
            // lands on frame 320. The max keeps the upper bound from falling below blockStart,
            // which std::clamp requires.
            const double frame =
                std::clamp(std::round(due), static_cast<double>(blockStart),
                           static_cast<double>(std::max(blockStart, frameCount - 1)));
            clock_.receive(message, callStart + static_cast<int64_t>(frame));
        }
        // The second input skips the clock filter: whatever it holds goes to the plug-in.
        if (keys_ != nullptr)
            while (keys_->pop(message))
                plugin.midiCallback(message);
        const bool clocked =
            clock_.timeBlock(callStart + blockStart, kBlockSize, fallbackTempo(), plugin);
        if (!clocked && timed)
            plugin.setTimeInfo(callTime.advancedBy(blockStart, plugin.sampleRate()));
        else if (!clocked && clockTimed_)
            plugin.setTimeInfo(HostTimeInfo{}); // the clock is gone: no host time
        clockTimed_ = clocked;
        blockStart += kBlockSize;
    });
    // The last block of a callback has no later block to report it, so it is reported here rather
    // than one callback late.
    if (blockUnreported_ && observer_ != nullptr) {
        observer_->blockRendered();
        blockUnreported_ = false;
    }
}
