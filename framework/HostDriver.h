#pragma once

#include <array>
#include <cstdint>

#include "IPlugAPP.h"

// Drives a plug-in the way every host of this project does, so that the
// standalone application, the offline renderer, the soak test and the plug-in
// front ends all play it alike:
//   - start-up: the parameter reset, then the sample rate and resetCallback;
//   - audio: blocks of exactly kBlockFrames frames, whatever buffer size the
//     host or device asks for; frames of a block it did not take yet wait for
//     its next call, so no frame is dropped or repeated; the host hands over
//     the MIDI due in a block just before it is rendered;
//   - idle: for hosts without a timer of their own, idleDue() says when 20 ms
//     of audio have passed since the last idle call.
//
// Threads: startUp() and prepare() on the user-interface thread while no audio
// runs; the render calls on the audio thread; nothing here allocates or waits.
class HostDriver {
public:
    static constexpr int kBlockFrames = 64;
    static constexpr int kChannels = 2;
    static constexpr double kIdleSeconds = 0.02;

    explicit HostDriver(IPlugAPP& plugin) : plugin_(plugin) {}
    HostDriver(const HostDriver&) = delete;
    HostDriver& operator=(const HostDriver&) = delete;

    IPlugAPP& plugin() { return plugin_; }

    // The parameter reset (every paramChangeCallback with its default), then prepare().
    void startUp(double sampleRate);
    // Before a stream starts: the rate, resetCallback, and no frames left over.
    void prepare(double sampleRate);

    // One block straight into two channels (hosts of this project render
    // kBlockFrames, the last one of an offline render fewer); the MIDI of the
    // block has been handed over with offsets inside it.
    void renderBlock(double* left, double* right, int frames);

    // Fills frameCount frames of channelCount interleaved floats from whole
    // blocks (channels past the second get silence). beforeBlock() runs just
    // before each new block: the host hands over its MIDI there.
    template <class BeforeBlock>
    void pull(float* interleaved, int frameCount, int channelCount, BeforeBlock&& beforeBlock) {
        for (int frame = 0; frame < frameCount; ++frame) {
            if (position_ == kBlockFrames) {
                beforeBlock();
                renderBlock(block_[0].data(), block_[1].data(), kBlockFrames);
                position_ = 0;
            }
            float* out = interleaved + static_cast<int64_t>(frame) * channelCount;
            for (int c = 0; c < channelCount; ++c)
                out[c] = c < kChannels
                             ? static_cast<float>(
                                   block_[static_cast<size_t>(c)][static_cast<size_t>(position_)])
                             : 0.0f;
            ++position_;
        }
    }

    // Frames of the last rendered block not yet taken: the next pull()
    // starts a new block after this many of its frames.
    int framesBeforeNextBlock() const { return kBlockFrames - position_; }

    // Counts rendered frames; true once 20 ms of audio have passed since the
    // last time it said so.
    bool idleDue(int frames);

private:
    IPlugAPP& plugin_;
    std::array<std::array<double, kBlockFrames>, kChannels> block_{};
    int position_ = kBlockFrames; // next unread frame of block_
    int64_t idleFrames_ = 882;
    int64_t sinceIdle_ = 0;
};
