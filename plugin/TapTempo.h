#pragma once

#include <chrono>
#include <optional>
#include <vector>

// Tap tempo: the tempo of the last few taps of a key. A pause of more than two
// seconds starts a new count; the tempo is the mean of up to the last four
// intervals. User-interface thread only.
class TapTempo {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kPause{2000};
    static constexpr size_t kIntervals = 4;

    // A tap at `now`: the tempo in beats per minute once there are two taps.
    std::optional<double> tap(Clock::time_point now) {
        if (!taps_.empty() && now - taps_.back() > kPause) taps_.clear();
        taps_.push_back(now);
        if (taps_.size() > kIntervals + 1) taps_.erase(taps_.begin());
        if (taps_.size() < 2) return std::nullopt;
        const double seconds = std::chrono::duration<double>(taps_.back() - taps_.front()).count() /
                               static_cast<double>(taps_.size() - 1);
        if (seconds <= 0.0) return std::nullopt;
        return 60.0 / seconds;
    }

private:
    std::vector<Clock::time_point> taps_;
};
