#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "MidiMessage.h"
#include "SpscRing.h"

// Hands MIDI messages from the MIDI driver's thread to the audio thread: the
// framework's single-producer, single-consumer ring, which never blocks or
// allocates, and a count of the messages that did not fit and were dropped.
// Each message may carry the time it arrived (nanoseconds of
// std::chrono::steady_clock, 0: not stamped), which places MIDI clock on the
// audio stream's frames.
//
// Threads: push on the MIDI driver's thread, pop on the audio thread,
// dropped from any thread.
class MidiInputQueue {
public:
    static constexpr std::size_t kCapacity = 1024;

    bool push(const MidiMessage& message, int64_t arrivalNanoseconds = 0) {
        if (ring_.push({message, arrivalNanoseconds})) return true;
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    bool pop(MidiMessage& message) {
        int64_t arrival = 0;
        return pop(message, arrival);
    }
    bool pop(MidiMessage& message, int64_t& arrivalNanoseconds) {
        Stamped item;
        if (!ring_.pop(item)) return false;
        message = item.message;
        arrivalNanoseconds = item.arrivalNanoseconds;
        return true;
    }
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    struct Stamped {
        MidiMessage message;
        int64_t arrivalNanoseconds = 0;
    };
    SpscRing<Stamped, kCapacity> ring_;
    std::atomic<std::uint64_t> dropped_{0};
};
