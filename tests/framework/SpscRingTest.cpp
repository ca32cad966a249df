// The framework's one-producer, one-consumer ring: its capacity edge, and
// under two threads (and ThreadSanitizer) items arrive whole, in order, once.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>

#include "SpscRing.h"

namespace {

TEST(SpscRing, HoldsItsCapacityThenRefusesAndMakesRoomAsItEmpties) {
    for (const int fill : {1, 2, 3}) {
        SpscRing<int, 3> ring;
        EXPECT_TRUE(ring.empty());
        for (int i = 0; i < fill; ++i)
            EXPECT_TRUE(ring.push(i));
        EXPECT_EQ(ring.push(99), fill < 3);
        int v = -1;
        ASSERT_TRUE(ring.pop(v));
        EXPECT_EQ(v, 0);
        EXPECT_TRUE(ring.push(7)); // a slot freed
        int count = 0;
        while (ring.pop(v))
            ++count;
        EXPECT_EQ(count, fill < 3 ? fill + 1 : 3);
        EXPECT_EQ(v, 7);
        EXPECT_TRUE(ring.empty());
    }
}

// An item larger than a word: a torn copy would mix two items' words.
struct Wide {
    std::array<uint64_t, 6> words{};
};

TEST(SpscRing, TwoThreadsPassEveryItemWholeAndInOrder) {
    SpscRing<Wide, 64> ring;
    constexpr uint64_t kItems = 300000;
    std::thread producer([&] {
        for (uint64_t i = 1; i <= kItems; ++i) {
            Wide w;
            w.words.fill(i);
            while (!ring.push(w))
                std::this_thread::yield();
        }
    });
    uint64_t expected = 1;
    bool whole = true;
    Wide w;
    while (expected <= kItems) {
        if (!ring.pop(w)) {
            std::this_thread::yield();
            continue;
        }
        for (uint64_t word : w.words)
            whole = whole && word == expected;
        ASSERT_EQ(w.words[0], expected);
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(whole);
    EXPECT_TRUE(ring.empty());
}

} // namespace
