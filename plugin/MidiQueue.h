#pragma once

#include <cstddef>
#include <vector>

#include "MidiMessage.h"

// Timed MIDI waiting for its frame, kept in offset order. Touched only on the
// audio thread; it allocates only when it has to grow.
class MidiQueue {
public:
    static constexpr size_t kGrowth = 512;

    MidiQueue() : store_(kGrowth) {}

    // Inserts in offset order; equal offsets keep their arrival order. When the
    // store is full it first discards messages already taken, else grows; a
    // message that cannot be stored is dropped (returns false).
    bool add(const MidiMessage& message);
    // The next unread message if its offset is at most frame.
    const MidiMessage* takeDue(int frame) {
        if (front_ == back_ || store_[front_].offset > frame) return nullptr;
        return &store_[front_++];
    }
    // End of block: drops the taken messages and moves the rest frameCount earlier.
    void flush(int frameCount);

    size_t unread() const { return back_ - front_; }
    size_t capacity() const { return store_.size(); }
    const MidiMessage& unreadAt(size_t i) const { return store_[front_ + i]; }

private:
    bool makeRoom();

    std::vector<MidiMessage> store_;
    size_t front_ = 0; // first unread
    size_t back_ = 0;  // one past the last stored
};
