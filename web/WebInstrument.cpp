#include "WebInstrument.h"

#include <algorithm>
#include <chrono>

namespace {
// Room for the events of a scene; more are refused (a page sends a few dozen).
constexpr std::size_t kScheduledCapacity = 4096;
} // namespace

WebInstrument::WebInstrument(double sampleRate) {
    scheduled_.reserve(kScheduledCapacity);
    // The records go to the page's editor through the queue.
    plugin_.attachEditor(&records_);
    driver_.startUp(sampleRate);
    // A worklet has no clock of its own to read: a learnt controller's rest
    // is timed in audio played.
    plugin_.setGestureClock([this, sampleRate] {
        const std::chrono::duration<double> played(static_cast<double>(framesPlayed_) / sampleRate);
        return InstrumentGestures::Clock::time_point(
            std::chrono::duration_cast<InstrumentGestures::Clock::duration>(played));
    });
}

void WebInstrument::schedule(const TimedEvent& event) {
    if (scheduled_.size() < kScheduledCapacity) scheduled_.push_back(event);
}

void WebInstrument::takeMidi(uint8_t status, uint8_t data1, uint8_t data2) {
    // A full list drops the message, as a device's full queue would.
    if (midiCount_ == static_cast<int>(midi_.size())) return;
    midi_[static_cast<std::size_t>(midiCount_++)] = MidiMessage{0, status, data1, data2};
}

void WebInstrument::beforeBlock() {
    // The idle call every 20 ms of audio comes after the block that reached
    // it, before the next block's events, as in corvane-render.
    if (!firstBlock_ && driver_.idleDue(HostDriver::kBlockFrames)) plugin_.idleCallback();
    if (!firstBlock_) framesPlayed_ += HostDriver::kBlockFrames;
    firstBlock_ = false;

    const int64_t start = framesPlayed_;
    const int64_t end = start + HostDriver::kBlockFrames;
    for (; next_ < scheduled_.size() && scheduled_[next_].frame < end; ++next_) {
        const TimedEvent& e = scheduled_[next_];
        if (e.isMidi) {
            const auto offset = static_cast<int32_t>(std::max<int64_t>(0, e.frame - start));
            plugin_.midiCallback(MidiMessage{offset, e.bytes[0], e.bytes[1], e.bytes[2]});
        } else {
            plugin_.setParameterFromUser(e.index, e.value);
        }
    }
    for (int i = 0; i < midiCount_; ++i)
        plugin_.midiCallback(midi_[static_cast<std::size_t>(i)]);
    midiCount_ = 0;
}

void WebInstrument::render(float* left, float* right, int frames) {
    frames = std::clamp(frames, 0, kMaxQuantum);
    driver_.pull(interleaved_.data(), frames, HostDriver::kChannels, [this] { beforeBlock(); });
    for (int i = 0; i < frames; ++i) {
        left[i] = interleaved_[static_cast<std::size_t>(2 * i)];
        right[i] = interleaved_[static_cast<std::size_t>(2 * i + 1)];
    }
}

void WebInstrument::gesture(bool begins) {
    if (begins)
        history_.beginGesture();
    else
        history_.endGesture();
}

std::vector<double> WebInstrument::valuesForEditor() {
    plugin_.editorOpenCallback();
    std::vector<double> values(static_cast<std::size_t>(plugin_.paramCount()));
    for (int i = 0; i < plugin_.paramCount(); ++i)
        values[static_cast<std::size_t>(i)] = plugin_.param(i)->value();
    return values;
}

bool WebInstrument::loadState(const std::string& text, const std::string& name,
                              std::string& reason) {
    const std::string before = plugin_.saveState();
    if (!plugin_.loadState(text, reason)) return false;
    if (name.empty())
        history_.clear();
    else
        history_.recordReplacement(name, before, plugin_.saveState());
    return true;
}
