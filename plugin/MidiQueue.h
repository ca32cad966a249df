#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MidiMessage.h"

// Timed MIDI waiting for its frame, kept in offset order.
//
// Its capacity is fixed when it is made: the audio thread never allocates.
// Every mode takes each block's messages in that block, so it only ever holds
// one block's MIDI; a flood beyond kCapacity in one block drops the newest
// messages and counts them.
//
// Threads: add, takeDue, flush and clear on the audio thread; dropped() from
// any thread.
class MidiQueue {
public:
    static constexpr size_t kCapacity = 4096;

    MidiQueue() : store_(kCapacity) {}

    // Inserts in offset order; equal offsets keep their arrival order. When the
    // store is full it first discards messages already taken; a message that
    // still finds no room is dropped and counted (returns false).
    bool add(const MidiMessage& message);
    // The next unread message if its offset is at most frame.
    const MidiMessage* takeDue(int frame) {
        if (front_ == back_ || store_[front_].offset > frame) return nullptr;
        return &store_[front_++];
    }
    // End of block: drops the taken messages and moves the rest frameCount earlier.
    void flush(int frameCount);
    // Forgets every message (a host's reset, a new stream).
    void clear() { front_ = back_ = 0; }

    size_t unread() const { return back_ - front_; }
    size_t capacity() const { return store_.size(); }
    const MidiMessage& unreadAt(size_t i) const { return store_[front_ + i]; }
    uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    bool makeRoom();

    std::vector<MidiMessage> store_; // sized once, never grown
    size_t front_ = 0;               // first unread
    size_t back_ = 0;                // one past the last stored
    std::atomic<uint64_t> dropped_{0};
};
