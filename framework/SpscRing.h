#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// A lock-free ring for one producer thread and one consumer thread: push and
// pop never wait or allocate; push refuses when the ring is full (it holds
// Capacity items), and items come out in the order they went in.
//
// Threads: push on the producer's thread only, pop on the consumer's only,
// empty on either. The slot is written before the index that publishes it
// (release) and read after the index is seen (acquire).
template <class T, std::size_t Capacity> class SpscRing {
public:
    bool push(const T& item) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t next = (head + 1) % kSlots;
        if (next == tail_.load(std::memory_order_acquire)) return false;
        slots_[head] = item;
        head_.store(next, std::memory_order_release);
        return true;
    }
    bool pop(T& item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        item = slots_[tail];
        tail_.store((tail + 1) % kSlots, std::memory_order_release);
        return true;
    }
    bool empty() const {
        return tail_.load(std::memory_order_acquire) == head_.load(std::memory_order_acquire);
    }

private:
    static constexpr std::size_t kSlots = Capacity + 1; // one slot stays free
    std::array<T, kSlots> slots_{};
    // Apart, so the two threads do not write the same cache line.
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};
