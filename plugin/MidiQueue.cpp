#include "MidiQueue.h"

#include <algorithm>
#include <limits>

bool MidiQueue::makeRoom() {
    if (back_ < store_.size()) return true;
    if (front_ == 0) return false;
    std::move(store_.begin() + static_cast<std::ptrdiff_t>(front_),
              store_.begin() + static_cast<std::ptrdiff_t>(back_), store_.begin());
    back_ -= front_;
    front_ = 0;
    return true;
}

bool MidiQueue::add(const MidiMessage& message) {
    if (!makeRoom()) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (back_ == front_ || message.offset >= store_[back_ - 1].offset) {
        store_[back_++] = message;
        return true;
    }
    // Insert after the last unread message whose offset is not greater.
    size_t at = back_;
    while (at > front_ && store_[at - 1].offset > message.offset)
        --at;
    std::move_backward(store_.begin() + static_cast<std::ptrdiff_t>(at),
                       store_.begin() + static_cast<std::ptrdiff_t>(back_),
                       store_.begin() + static_cast<std::ptrdiff_t>(back_ + 1));
    store_[at] = message;
    ++back_;
    return true;
}

void MidiQueue::flush(int frameCount) {
    const size_t count = back_ - front_;
    std::move(store_.begin() + static_cast<std::ptrdiff_t>(front_),
              store_.begin() + static_cast<std::ptrdiff_t>(back_), store_.begin());
    front_ = 0;
    back_ = count;
    if (frameCount <= 0) return;
    // A message can wait a very long time (Host Sync with the transport
    // stopped); its offset stops at the lowest value instead of wrapping round
    // to a far future. Any offset below 0 is taken at the next frame 0 alike.
    const int32_t floor = std::numeric_limits<int32_t>::min() + frameCount;
    for (size_t i = 0; i < count; ++i) {
        int32_t& offset = store_[i].offset;
        offset = offset < floor ? std::numeric_limits<int32_t>::min() : offset - frameCount;
    }
}
