#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

// How long the audio callbacks take: a fixed histogram with one bin per
// microsecond up to kBins, the longest time exactly, and the frames of the last
// callback. The audio thread is the only writer and uses relaxed loads and
// stores only, so recording never waits, allocates or makes a system call;
// another thread reads a summary once the stream has stopped (or, slightly
// stale, while it runs).
class CallbackTimer {
public:
    static constexpr int kBins = 20000; // 20 ms; longer callbacks count in the last bin

    // Audio thread.
    void record(std::int64_t nanoseconds, int frames) {
        const std::int64_t us = nanoseconds / 1000;
        const auto bin = static_cast<std::size_t>(us < 0 ? 0 : us >= kBins ? kBins - 1 : us);
        bins_[bin].store(bins_[bin].load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (nanoseconds > longest_.load(std::memory_order_relaxed))
            longest_.store(nanoseconds, std::memory_order_relaxed);
        frames_.store(frames, std::memory_order_relaxed);
    }

    struct Summary {
        std::uint64_t callbacks = 0;
        int frames = 0; // per callback, the last seen
        double medianUs = 0.0;
        double p99Us = 0.0;
        double p999Us = 0.0;
        double maxUs = 0.0;
        std::uint64_t overBudget = 0; // callbacks that took longer than budgetUs
    };
    // budgetUs: the time one callback may take (its period).
    Summary summary(double budgetUs) const;

    // One line for stderr, with the period length for the given sample rate.
    std::string report(int sampleRate) const;

private:
    std::array<std::atomic<std::uint32_t>, kBins> bins_{};
    std::atomic<std::int64_t> longest_{0};
    std::atomic<int> frames_{0};
};
