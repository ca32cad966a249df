#pragma once

#include <array>

#include "AudioBackend.h"

class CallbackTimer;
class IPlugAPP;
class MidiInputQueue;

// Feeds the plug-in in blocks of exactly kBlockSize frames whatever buffer size
// the device asks for. Frames of a block that the device did not take yet wait
// for its next callback, so no frame is dropped or repeated. Pending MIDI is
// handed to the plug-in just before each block.
class BlockAdapter final : public AudioRenderer {
public:
    static constexpr int kBlockSize = 64;
    static constexpr int kChannels = 2;

    BlockAdapter(IPlugAPP& plugin, MidiInputQueue& midi) : plugin_(plugin), midi_(midi) {}

    // Forgets any frames left from an earlier stream. Call with the stream closed.
    void reset() { position_ = kBlockSize; }

    // Times every render call from now on (null: none). Call with the stream closed.
    void setTimer(CallbackTimer* timer) { timer_ = timer; }

    void render(float* interleaved, int frameCount, int channelCount) override;

private:
    void renderFrames(float* interleaved, int frameCount, int channelCount);
    void renderBlock();

    IPlugAPP& plugin_;
    MidiInputQueue& midi_;
    std::array<std::array<double, kBlockSize>, kChannels> block_{};
    int position_ = kBlockSize; // next unread frame of block_
    CallbackTimer* timer_ = nullptr;
};
