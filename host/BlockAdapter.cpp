/*
 * Hands each device callback to the host driver, which calls back into the lambda here to move
 * queued MIDI into the plug-in before it renders. The whole call is timed, MIDI handling included,
 * when a timer is set.
 */
#include "BlockAdapter.h"

#include <chrono>

#include "CallbackTimer.h"
#include "IPlugAPP.h"
#include "MidiInputQueue.h"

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
    driver_.pull(interleaved, frameCount, channelCount, [this] {
        MidiMessage message;
        while (midi_.pop(message))
            driver_.plugin().midiCallback(message);
        // The second queue is emptied after the first, so its messages reach the plug-in last
        // whatever their offsets.
        if (keys_ != nullptr)
            while (keys_->pop(message))
                driver_.plugin().midiCallback(message);
    });
}
