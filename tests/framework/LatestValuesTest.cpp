// The latest-value mailbox: only the newest value of a slot is taken, and
// under a writer and a reader thread (and ThreadSanitizer) no value is torn,
// none goes back in time and the last one always arrives.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "LatestValues.h"

namespace {

TEST(LatestValues, KeepsTheNewestValueOfEachSlotAndTakesItOnce) {
    LatestValues<3> box;
    std::vector<std::pair<std::size_t, double>> taken;
    const auto take = [&](std::size_t slot, double v) { taken.emplace_back(slot, v); };
    EXPECT_FALSE(box.pending());
    EXPECT_FALSE(box.takePending(take));
    box.post(2, 1.0);
    box.post(0, 5.0);
    box.post(2, 3.0);
    box.post(7, 9.0); // no such slot: ignored
    EXPECT_TRUE(box.pending());
    EXPECT_TRUE(box.takePending(take));
    EXPECT_EQ(taken, (std::vector<std::pair<std::size_t, double>>{{0, 5.0}, {2, 3.0}}));
    taken.clear();
    EXPECT_FALSE(box.takePending(take));
    EXPECT_TRUE(taken.empty());
}

TEST(LatestValues, AWriterAndAReaderThreadNeverGoBackAndEndOnTheLastValue) {
    LatestValues<4> box;
    constexpr int kPosts = 200000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 1; i <= kPosts; ++i)
            box.post(static_cast<std::size_t>(i % 4), static_cast<double>(i));
        done.store(true, std::memory_order_release);
    });
    std::array<double, 4> seen{};
    bool forward = true;
    const auto take = [&](std::size_t slot, double v) {
        forward = forward && v >= seen[slot] && static_cast<int>(v) % 4 == static_cast<int>(slot);
        seen[slot] = v;
    };
    while (!done.load(std::memory_order_acquire))
        box.takePending(take);
    writer.join();
    box.takePending(take);
    EXPECT_TRUE(forward);
    for (std::size_t s = 0; s < 4; ++s)
        EXPECT_EQ(seen[s], static_cast<double>(kPosts - ((kPosts - static_cast<int>(s)) % 4)));
}

} // namespace
