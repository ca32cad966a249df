#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "BitCast.h"
#include "SenderRecord.h"

// The output's largest magnitude since the editor's side last looked, for
// the level meter. The audio thread raises it after each block; the editing
// thread takes it (and starts it anew) on its idle call. One relaxed word: a
// non-negative double's bits order as the values do, so raising it is a
// compare-and-swap on the bits, and a peak raised while it is being taken
// is shown at the next idle call at the latest.
//
// Threads: add on the audio thread, take on the editing thread.
class OutputPeak {
public:
    // Below this nothing is worth showing (about -100 dBFS): the idle call
    // sends no record, so a silent instrument costs the editor nothing.
    static constexpr double kSilent = 1e-5;

    void add(const double* samples, int count) {
        double peak = 0.0;
        for (int i = 0; i < count; ++i) {
            const double a = std::fabs(samples[i]);
            if (a > peak) peak = a; // a NaN never compares greater
        }
        if (peak > 0.0) raise(peak);
    }

    double take() { return bitCast<double>(bits_.exchange(0, std::memory_order_relaxed)); }

private:
    void raise(double peak) {
        const auto want = bitCast<uint64_t>(peak);
        uint64_t held = bits_.load(std::memory_order_relaxed);
        while (want > held && !bits_.compare_exchange_weak(held, want, std::memory_order_relaxed)) {
        }
    }

    std::atomic<uint64_t> bits_{0};
};

// The meter's record: a 16-byte value record whose value is the peak as the
// bits of a 32-bit float (linear, 1.0 = full scale).
inline ValueRecord makePeakRecord(int32_t tag, double peak) {
    return makeValueRecord(tag, bitCast<int32_t>(static_cast<float>(peak)));
}

inline double peakOfRecord(int byteCount, const void* bytes) {
    if (bytes == nullptr || byteCount < static_cast<int>(sender::kValueRecordSize)) return 0.0;
    const float v =
        bitCast<float>(readInt32LE(static_cast<const uint8_t*>(bytes) + sender::kHeaderSize));
    return std::isfinite(v) && v > 0.0f ? static_cast<double>(v) : 0.0;
}
