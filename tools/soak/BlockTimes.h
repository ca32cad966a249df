#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Durations of every processed block of a run, in nanoseconds, and the
// figures that show whether processing slows down as the run goes on (a
// denormal slow-down shows as later blocks taking longer).
class BlockTimes {
public:
    struct Summary {
        std::size_t blocks = 0;
        double median = 0.0;        // microseconds
        double percentile999 = 0.0; // 99.9th percentile
        double maximum = 0.0;
        double firstTenthMedian = 0.0;
        double lastTenthMedian = 0.0;
        std::vector<double> tenthMedians; // median of each tenth of the run, in order
    };

    void reserve(std::size_t blocks) { nanoseconds_.reserve(blocks); }
    void add(int64_t nanoseconds) { nanoseconds_.push_back(nanoseconds); }
    std::size_t size() const { return nanoseconds_.size(); }

    Summary summarize() const;

private:
    std::vector<int64_t> nanoseconds_;
};
