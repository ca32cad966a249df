#pragma once

#include <array>
#include <atomic>

// Hands complete objects from one writer thread to one reader thread without locks or
// waiting. The writer always owns a slot the reader is not using: it fills that slot,
// then publish() swaps it with the shared middle slot. The reader's acquire() takes the
// middle slot when it holds something newer. Neither side ever blocks; the reader may
// skip intermediate versions.
template <class T> class TripleBuffer {
public:
    // Writer side (one thread at a time).
    T& writable() { return slots_[static_cast<size_t>(back_)]; }
    void publish() { back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndex; }

    // Reader side.
    const T& acquire() {
        if (middle_.load(std::memory_order_relaxed) & kFresh)
            front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
        return slots_[static_cast<size_t>(front_)];
    }
    const T& current() const { return slots_[static_cast<size_t>(front_)]; }

    // Only while neither side runs (construction): applies f to every slot.
    template <class F> void forEachSlot(F f) {
        for (T& slot : slots_)
            f(slot);
    }

private:
    static constexpr int kIndex = 3;
    static constexpr int kFresh = 4;

    std::array<T, 3> slots_{};
    int back_ = 0;
    std::atomic<int> middle_{1};
    int front_ = 2;
};
