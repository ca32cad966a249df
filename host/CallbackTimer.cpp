/*
 * Turns the callback times counted in one-microsecond bins into a one-line report. summary()
 * copies the bins and finds quantiles from running totals; report() passes it the buffer period as
 * the budget.
 */
#include "CallbackTimer.h"

#include <cstdio>
#include <vector>

CallbackTimer::Summary CallbackTimer::summary(double budgetUs) const {
    Summary s;
    std::vector<std::uint64_t> counts(kBins);
    for (std::size_t b = 0; b < counts.size(); ++b) {
        counts[b] = bins_[b].load(std::memory_order_relaxed);
        // Summed from the copied bins, so the ranks below fit these counts even if recording
        // continues meanwhile.
        s.callbacks += counts[b];
        // A bin counts as over budget when all of it lies beyond the budget.
        if (static_cast<double>(b) >= budgetUs) s.overBudget += counts[b];
    }
    s.frames = frames_.load(std::memory_order_relaxed);
    s.maxUs = static_cast<double>(longest_.load(std::memory_order_relaxed)) / 1000.0;
    // With no callbacks, the unsigned count minus 1 below would wrap around.
    if (s.callbacks == 0) return s;

    // The lower edge of the bin holding the callback of that rank (1 us resolution).
    auto quantile = [&](double q) {
        // Ranks start at 0: for 1000 callbacks and q = 0.99, 989.01 becomes 989, and the bin where
        // the running total reaches 990 is the answer.
        const auto rank = static_cast<std::uint64_t>(q * static_cast<double>(s.callbacks - 1));
        std::uint64_t seen = 0;
        for (std::size_t b = 0; b < counts.size(); ++b) {
            seen += counts[b];
            if (seen > rank) return static_cast<double>(b);
        }
        return static_cast<double>(kBins - 1);
    };
    s.medianUs = quantile(0.5);
    s.p99Us = quantile(0.99);
    s.p999Us = quantile(0.999);
    return s;
}

std::string CallbackTimer::report(int sampleRate) const {
    const int frames = frames_.load(std::memory_order_relaxed);
    const double periodUs = sampleRate > 0 ? 1e6 * frames / sampleRate : 0.0;
    // An unknown period gives a budget too large for a bin to reach, so none count as longer.
    const Summary s = summary(periodUs > 0.0 ? periodUs : 1e12);
    char line[320];
    std::snprintf(line, sizeof line,
                  "corvane: audio callbacks %llu, %d frames each (period %.0f us at %d Hz); "
                  "time per callback: median %.0f us, 99%% %.0f us, 99.9%% %.0f us, max %.0f us; "
                  "longer than the period: %llu",
                  static_cast<unsigned long long>(s.callbacks), s.frames, periodUs, sampleRate,
                  s.medianUs, s.p99Us, s.p999Us, s.maxUs,
                  static_cast<unsigned long long>(s.overBudget));
    return line;
}
