#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "MidiMessage.h"

// Hands MIDI messages from the MIDI driver's thread to the audio thread.
// Single producer, single consumer, fixed capacity, never blocks or allocates:
// a message that does not fit is dropped and counted. Each message may carry
// the time it arrived (nanoseconds of std::chrono::steady_clock, 0: not
// stamped), which places MIDI clock on the audio stream's frames.
class MidiInputQueue {
public:
    static constexpr std::size_t kCapacity = 1024; // power of two

    // Producer side.
    bool push(const MidiMessage& message, int64_t arrivalNanoseconds = 0) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == kCapacity) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        slots_[tail & (kCapacity - 1)] = message;
        arrivals_[tail & (kCapacity - 1)] = arrivalNanoseconds;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side.
    bool pop(MidiMessage& message) {
        int64_t arrival = 0;
        return pop(message, arrival);
    }
    bool pop(MidiMessage& message, int64_t& arrivalNanoseconds) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        message = slots_[head & (kCapacity - 1)];
        arrivalNanoseconds = arrivals_[head & (kCapacity - 1)];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    std::array<MidiMessage, kCapacity> slots_{};
    std::array<int64_t, kCapacity> arrivals_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
    std::atomic<std::uint64_t> dropped_{0};
};
