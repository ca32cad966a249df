#include "BlockAdapter.h"

#include <chrono>

#include "CallbackTimer.h"
#include "IPlugAPP.h"
#include "MidiInputQueue.h"

void BlockAdapter::renderBlock() {
    MidiMessage message;
    while (midi_.pop(message))
        plugin_.midiCallback(message);
    double* outputs[kChannels] = {block_[0].data(), block_[1].data()};
    double* inputs[1] = {nullptr};
    plugin_.blockCallback(inputs, outputs, kBlockSize);
    position_ = 0;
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

void BlockAdapter::renderFrames(float* interleaved, int frameCount, int channelCount) {
    for (int frame = 0; frame < frameCount; ++frame) {
        if (position_ == kBlockSize) renderBlock();
        float* out = interleaved + frame * channelCount;
        for (int c = 0; c < channelCount; ++c)
            out[c] = c < kChannels ? static_cast<float>(block_[c][position_]) : 0.0f;
        ++position_;
    }
}
