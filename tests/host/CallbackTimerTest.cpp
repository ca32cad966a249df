/*
 * Feeds a callback timer known durations and checks the quantiles, maximum, over-period count and
 * one-line report it derives from them. Durations go in as nanoseconds and are read back in
 * microseconds. Most tests call the timer directly; one attaches it to a BlockAdapter, and the
 * last records on one thread while another reads summaries.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "BlockAdapter.h"
#include "CallbackTimer.h"
#include "FakeDevices.h"
#include "MidiInputQueue.h"

namespace {

// The timer takes whole nanoseconds, so the cast drops any smaller fraction: 31500.25 us becomes
// 31500250.
constexpr std::int64_t us(double microseconds) {
    return static_cast<std::int64_t>(microseconds * 1000.0);
}

} // namespace

TEST(CallbackTimer, QuantilesMaximumAndCallbacksOverThePeriod) {
    auto timer = std::make_unique<CallbackTimer>();
    // 1000 callbacks: 900 at 100.x us, 95 at 300.y us, 4 at 6000 us, one of 31.5 ms.
    for (int i = 0; i < 900; ++i)
        timer->record(us(100.0 + 0.001 * i), 256);
    // Sorted by length, these take ranks 901 to 995 of 1000, so the 990th time, the 99% quantile,
    // falls among them. The median lies in the 900 before them and the 99.9% quantile, rank 999,
    // in the 6000 us group.
    for (int i = 0; i < 95; ++i)
        timer->record(us(300.7), 256);
    for (int i = 0; i < 4; ++i)
        timer->record(us(6000.0), 256);
    timer->record(us(31500.25), 256);

    const auto s = timer->summary(5333.0);
    EXPECT_EQ(s.callbacks, 1000u);
    EXPECT_EQ(s.frames, 256);
    EXPECT_DOUBLE_EQ(s.medianUs, 100.0);
    // Quantiles come back as whole microseconds, rounded down: 300.7 reads as 300, and 100.000 to
    // 100.899 all read as 100.
    EXPECT_DOUBLE_EQ(s.p99Us, 300.0);
    EXPECT_DOUBLE_EQ(s.p999Us, 6000.0);
    // The longest time is kept exactly, beyond the histogram's range.
    EXPECT_DOUBLE_EQ(s.maxUs, 31500.25);
    // The four times of 6000 us and the one of 31500.25 us exceed the period of 5333 us.
    EXPECT_EQ(s.overBudget, 5u);
}

TEST(CallbackTimer, EmptyAndOutOfRangeTimes) {
    auto timer = std::make_unique<CallbackTimer>();
    const auto empty = timer->summary(1000.0);
    EXPECT_EQ(empty.callbacks, 0u);
    EXPECT_EQ(empty.maxUs, 0.0);

    // A clock that steps backwards gives a negative time: it counts as 0.
    timer->record(-5000, 64);
    timer->record(us(1e6), 64);
    const auto s = timer->summary(1000.0);
    EXPECT_EQ(s.callbacks, 2u);
    // Of the two times, 0 and one second, the median is the lower.
    EXPECT_DOUBLE_EQ(s.medianUs, 0.0);
    EXPECT_DOUBLE_EQ(s.maxUs, 1e6);
    EXPECT_EQ(s.overBudget, 1u);
}

TEST(CallbackTimer, ReportNamesThePeriod) {
    auto timer = std::make_unique<CallbackTimer>();
    timer->record(us(250.0), 256);
    const std::string line = timer->report(48000);
    // The period follows from the frame count and the rate: 256 / 48000 s is 5333 us, rounded
    // down.
    EXPECT_NE(line.find("256 frames each (period 5333 us at 48000 Hz)"), std::string::npos) << line;
    EXPECT_NE(line.find("median 250 us"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(CallbackTimer, BlockAdapterTimesEveryDeviceCallback) {
    RecordingPlugin plugin;
    MidiInputQueue midi;
    BlockAdapter adapter(plugin, midi);
    auto timer = std::make_unique<CallbackTimer>();
    std::vector<float> buffer(2 * 96);
    adapter.render(buffer.data(), 96, 2); // not timed yet
    adapter.setTimer(timer.get());
    for (int i = 0; i < 7; ++i)
        adapter.render(buffer.data(), 96, 2);
    const auto s = timer->summary(2000.0);
    EXPECT_EQ(s.callbacks, 7u);
    EXPECT_EQ(s.frames, 96);
    adapter.setTimer(nullptr);
    adapter.render(buffer.data(), 96, 2);
    // Detaching stops the recording but keeps what was gathered, so the eighth timed-size callback
    // leaves the count at 7.
    EXPECT_EQ(timer->summary(2000.0).callbacks, 7u);
}

// The audio thread records while the user-interface thread reads summaries.
TEST(CallbackTimer, ReadingWhileTheAudioThreadRecords) {
    auto timer = std::make_unique<CallbackTimer>();
    constexpr int kCallbacks = 200000;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int i = 0; i < kCallbacks; ++i)
            timer->record(us(i % 500), 256);
        done.store(true, std::memory_order_release);
    });
    std::uint64_t last = 0;
    while (!done.load(std::memory_order_acquire)) {
        const auto s = timer->summary(5333.0);
        // The recorded times cycle through 0 to 499 us, so a summary taken at any moment may not
        // show more.
        EXPECT_LE(s.maxUs, 499.0);
        EXPECT_GE(s.callbacks, last) << "each bin only grows, so their sum does too";
        last = s.callbacks;
    }
    audio.join();
    // The join makes all the records visible here, so the count must now be exact: a lost
    // increment would show.
    EXPECT_EQ(timer->summary(5333.0).callbacks, std::uint64_t{kCallbacks});
}
