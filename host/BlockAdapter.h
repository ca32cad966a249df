#pragma once

#include "AudioBackend.h"
#include "HostDriver.h"

class CallbackTimer;
class IPlugAPP;
class MidiInputQueue;

// The device side of the host driver: feeds the plug-in in blocks of exactly
// kBlockSize frames whatever buffer size the device asks for (frames of a block
// that the device did not take yet wait for its next callback, so no frame is
// dropped or repeated), handing it the pending MIDI just before each block.
class BlockAdapter final : public AudioRenderer {
public:
    static constexpr int kBlockSize = HostDriver::kBlockFrames;
    static constexpr int kChannels = HostDriver::kChannels;

    BlockAdapter(IPlugAPP& plugin, MidiInputQueue& midi) : driver_(plugin), midi_(midi) {}

    // Before a stream starts (stream closed): the plug-in's rate and reset,
    // and no frames left from an earlier stream.
    void prepare(double sampleRate) { driver_.prepare(sampleRate); }

    // A second source of MIDI (the computer keyboard), drained after the
    // first before each block (null: none). Call with the stream closed.
    void setSecondInput(MidiInputQueue* keys) { keys_ = keys; }

    // Times every render call from now on (null: none). Call with the stream closed.
    void setTimer(CallbackTimer* timer) { timer_ = timer; }

    void render(float* interleaved, int frameCount, int channelCount) override;

private:
    void renderFrames(float* interleaved, int frameCount, int channelCount);

    HostDriver driver_;
    MidiInputQueue& midi_;
    MidiInputQueue* keys_ = nullptr;
    CallbackTimer* timer_ = nullptr;
};
