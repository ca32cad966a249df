#include "BlockAdapter.h"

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
    for (int frame = 0; frame < frameCount; ++frame) {
        if (position_ == kBlockSize) renderBlock();
        float* out = interleaved + frame * channelCount;
        for (int c = 0; c < channelCount; ++c)
            out[c] = c < kChannels ? static_cast<float>(block_[c][position_]) : 0.0f;
        ++position_;
    }
}
