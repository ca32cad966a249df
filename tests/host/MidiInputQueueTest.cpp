/*
 * Tests MidiInputQueue when full, on one thread, and then with a producer and a consumer running
 * at once. Both tests rest on one account: a pushed message is either popped or counted by
 * dropped().
 */
#include <gtest/gtest.h>
#include <thread>

#include "MidiInputQueue.h"

TEST(MidiInputQueue, DropsAndCountsWhatDoesNotFit) {
    MidiInputQueue q;
    for (std::size_t i = 0; i < MidiInputQueue::kCapacity; ++i)
        ASSERT_TRUE(q.push({0, 0x90, static_cast<uint8_t>(i & 0x7F), 1}));
    EXPECT_FALSE(q.push({0, 0x90, 1, 1}));
    EXPECT_FALSE(q.push({0, 0x90, 2, 1}));
    EXPECT_EQ(q.dropped(), 2u);
    MidiMessage m;
    ASSERT_TRUE(q.pop(m));
    // The oldest message is still there: a full queue refuses the new one rather than overwriting.
    EXPECT_EQ(m.data1, 0);
    EXPECT_TRUE(q.push({0, 0x80, 5, 0})); // room again
    std::size_t count = 0;
    while (q.pop(m))
        ++count;
    // One popped and one pushed leaves the queue full again, and m still holds the last message
    // popped.
    EXPECT_EQ(count, MidiInputQueue::kCapacity);
    EXPECT_EQ(m.status, 0x80);
}

TEST(MidiInputQueue, OneProducerOneConsumerKeepOrderAndLoseNothingCounted) {
    MidiInputQueue q;
    constexpr int kMessages = 200000;
    std::thread producer([&] {
        for (int i = 0; i < kMessages; ++i)
            q.push({i, static_cast<uint8_t>(0x90 | (i & 0x0F)), static_cast<uint8_t>(i & 0x7F),
                    static_cast<uint8_t>((i >> 7) & 0x7F)});
    });
    int received = 0;
    int last = -1;
    bool ordered = true;
    bool intact = true;
    MidiMessage m;
    auto drain = [&] {
        while (q.pop(m)) {
            // Greater than, not exactly one more, because dropped messages leave gaps in the
            // numbering.
            ordered = ordered && m.offset > last;
            intact =
                intact && m.data1 == (m.offset & 0x7F) && m.status == (0x90 | (m.offset & 0x0F));
            last = m.offset;
            ++received;
        }
    };
    while (received + static_cast<int>(q.dropped()) < kMessages)
        drain();
    producer.join();
    drain();
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(intact);
    EXPECT_EQ(received + static_cast<int>(q.dropped()), kMessages);
}
