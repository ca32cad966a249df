/*
 * Collects block durations and reduces them to figures in microseconds. summarize passes the whole
 * list, and then each tenth of it in run order, to quantile, which partly reorders its own copy,
 * so the stored durations keep the order in which they were added.
 */
#include "BlockTimes.h"

#include <algorithm>
#include <cmath>

namespace {

// Value at rank ceil(q * n) (1-based) of the sorted values: the smallest value
// that at least a fraction q of the blocks do not exceed.
double quantile(std::vector<int64_t> values, double q) {
    if (values.empty()) return 0.0;
    auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
    // The clamp keeps rank - 1 a valid index. Five values with q = 0.5 give ceil(2.5) = 3, the
    // middle one.
    rank = std::clamp<std::size_t>(rank, 1, values.size());
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(rank - 1);
    std::nth_element(values.begin(), at, values.end());
    return static_cast<double>(*at) / 1000.0;
}

std::vector<int64_t> slice(const std::vector<int64_t>& all, std::size_t from, std::size_t to) {
    return {all.begin() + static_cast<std::ptrdiff_t>(from),
            all.begin() + static_cast<std::ptrdiff_t>(to)};
}

} // namespace

BlockTimes::Summary BlockTimes::summarize() const {
    Summary s;
    const std::size_t n = nanoseconds_.size();
    s.blocks = n;
    if (n == 0) return s;
    s.median = quantile(nanoseconds_, 0.5);
    s.percentile999 = quantile(nanoseconds_, 0.999);
    s.maximum =
        static_cast<double>(*std::max_element(nanoseconds_.begin(), nanoseconds_.end())) / 1000.0;
    for (std::size_t t = 0; t < 10; ++t) {
        // Multiplying before dividing makes the tenths meet without gaps: 25 blocks split at 0, 2,
        // 5, 7 and so on. Below ten blocks some tenths are empty and count as 0.0.
        const std::size_t from = n * t / 10;
        const std::size_t to = n * (t + 1) / 10;
        s.tenthMedians.push_back(from < to ? quantile(slice(nanoseconds_, from, to), 0.5) : 0.0);
    }
    s.firstTenthMedian = s.tenthMedians.front();
    s.lastTenthMedian = s.tenthMedians.back();
    return s;
}
