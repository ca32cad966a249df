#pragma once

#include <array>
#include <cstdint>

// The frames on which the sequencer's clock played its latest steps, counted
// from the start of the audio stream, and which step each was: the instrument's own timing, which a
// host's tests compare with the host's grid (audio output shows it only
// through the sound's attack). Keeps the newest kSize; never allocates.
//
// Threads: written by the audio thread; read by whoever drives the audio
// (a test host between its calls), never concurrently with a block.
class StepLog {
public:
    static constexpr std::size_t kSize = 256;

    void clear() { count_ = 0; }
    struct Entry {
        int64_t frame = 0;
        int32_t step = 0;
    };
    void add(int64_t frame, int32_t step) { entries_[count_++ % kSize] = Entry{frame, step}; }
    // Steps logged since the last clear (more than kSize: the oldest are gone).
    uint64_t count() const { return count_; }
    // The i-th step since the last clear; valid for the newest kSize.
    const Entry& at(uint64_t i) const { return entries_[i % kSize]; }

private:
    std::array<Entry, kSize> entries_{};
    uint64_t count_ = 0;
};
