#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// A mailbox of N numbered slots that keeps only the newest value of each:
// writers post, one reader takes what is pending. For settings whose last
// value is all that matters (a knob turned faster than the reader runs), so
// nothing queues up, waits or allocates.
//
// Threads: post from any thread; takePending on one reader thread at a time;
// pending from any thread. A value is stored before its pending bit is set
// (release) and read after the bit is taken (acquire); a value posted while
// the reader takes the slot is taken then or at the next call, never lost.
template <std::size_t N> class LatestValues {
    static_assert(N >= 1 && N <= 32, "one pending bit per slot in a 32-bit word");

public:
    void post(std::size_t slot, double value) {
        if (slot >= N) return;
        values_[slot].store(value, std::memory_order_relaxed);
        pending_.fetch_or(1u << slot, std::memory_order_release);
    }

    // Calls apply(slot, value) for every slot posted since the last call, in
    // slot order. Returns whether there was any.
    template <class Apply> bool takePending(Apply&& apply) {
        uint32_t pending = pending_.exchange(0, std::memory_order_acquire);
        const bool any = pending != 0;
        for (std::size_t i = 0; pending != 0; ++i, pending >>= 1)
            if (pending & 1u) apply(i, values_[i].load(std::memory_order_relaxed));
        return any;
    }

    bool pending() const { return pending_.load(std::memory_order_acquire) != 0; }

private:
    std::array<std::atomic<double>, N> values_{};
    std::atomic<uint32_t> pending_{0};
};
