#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// A ring of two record slots carrying the audio side's state to the editor:
// it holds at most one pending record, and a post to a full channel drops the
// new record. The indices are published with release ordering after the slot
// is written and read with acquire ordering before the slot is read.
//
// post() assumes one producer at a time; a channel with two producers
// serialises them with tryPost()/postWaiting(), which hold a flag only while
// one record is copied.
template <size_t Size> class SenderChannel {
public:
    using Record = std::array<uint8_t, Size>;

    bool post(const Record& record) {
        const uint32_t write = write_.load(std::memory_order_relaxed);
        const uint32_t next = (write + 1) % 2;
        if (next == read_.load(std::memory_order_acquire)) return false; // full: drop
        slots_[write] = record;
        write_.store(next, std::memory_order_release);
        return true;
    }

    // For a producer that must never wait: returns false without posting when
    // the other producer holds the channel.
    bool tryPost(const Record& record, bool& posted) {
        if (busy_.test_and_set(std::memory_order_acquire)) return false;
        posted = post(record);
        busy_.clear(std::memory_order_release);
        return true;
    }

    // For a producer that may wait the few nanoseconds of one copy.
    bool postWaiting(const Record& record) {
        while (busy_.test_and_set(std::memory_order_acquire)) {
        }
        const bool posted = post(record);
        busy_.clear(std::memory_order_release);
        return posted;
    }

    // Single consumer: copies the pending record out, if any.
    bool take(Record& out) {
        const uint32_t read = read_.load(std::memory_order_relaxed);
        if (read == write_.load(std::memory_order_acquire)) return false;
        out = slots_[read];
        read_.store((read + 1) % 2, std::memory_order_release);
        return true;
    }

    int pending() const {
        return static_cast<int>(
            (write_.load(std::memory_order_acquire) + 2 - read_.load(std::memory_order_acquire)) %
            2);
    }

private:
    std::array<Record, 2> slots_{};
    std::atomic<uint32_t> write_{0};
    std::atomic<uint32_t> read_{0};
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
};
