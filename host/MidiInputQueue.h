#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "MidiMessage.h"
#include "SpscRing.h"

// Hands MIDI messages from the MIDI driver's thread to the audio thread: the
// framework's single-producer, single-consumer ring, which never blocks or
// allocates, and a count of the messages that did not fit and were dropped.
//
// Threads: push on the MIDI driver's thread, pop on the audio thread,
// dropped from any thread.
class MidiInputQueue {
public:
    static constexpr std::size_t kCapacity = 1024;

    bool push(const MidiMessage& message) {
        if (ring_.push(message)) return true;
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    bool pop(MidiMessage& message) { return ring_.pop(message); }
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    SpscRing<MidiMessage, kCapacity> ring_;
    std::atomic<std::uint64_t> dropped_{0};
};
