/*
 * Exercises the queue that holds MIDI messages until the frame they are due, working on the queue
 * alone. Each message carries a small tag in its first data byte, so a test can read back which
 * messages wait and in what order. Adding sorts by offset, taking hands out what is due, and
 * flushing rebases the remainder for the next block.
 */
#include <gtest/gtest.h>

#include "MidiQueue.h"

namespace {

MidiMessage msg(int offset, int tagByte) {
    return MidiMessage{offset, 0x90, static_cast<uint8_t>(tagByte), 1};
}

std::vector<int> order(const MidiQueue& q) {
    std::vector<int> tags;
    for (size_t i = 0; i < q.unread(); ++i)
        tags.push_back(q.unreadAt(i).data1);
    return tags;
}

TEST(MidiQueue, KeepsOffsetOrderAndArrivalOrderForEqualOffsets) {
    MidiQueue q;
    q.add(msg(10, 1));
    q.add(msg(30, 2));
    q.add(msg(10, 3)); // after the other 10
    q.add(msg(5, 4));  // before everything
    q.add(msg(30, 5)); // appended
    q.add(msg(20, 6));
    EXPECT_EQ(order(q), (std::vector<int>{4, 1, 3, 6, 2, 5}));
}

TEST(MidiQueue, TakesOnlyDueMessagesAndFlushMovesTheRestEarlier) {
    MidiQueue q;
    q.add(msg(0, 1));
    q.add(msg(100, 2));
    ASSERT_NE(q.takeDue(0), nullptr);
    EXPECT_EQ(q.takeDue(63), nullptr);
    q.flush(64);
    ASSERT_EQ(q.unread(), 1u);
    // The flush ends a block of 64 frames, so 100 becomes 100 - 64 = 36, counted from the next
    // block's start.
    EXPECT_EQ(q.unreadAt(0).offset, 36);
    EXPECT_EQ(q.takeDue(35), nullptr);
    EXPECT_NE(q.takeDue(36), nullptr);
    q.flush(0);
    EXPECT_EQ(q.unread(), 0u);
}

TEST(MidiQueue, HoldsAFixedNumberDropsAndCountsTheRest) {
    MidiQueue q;
    const std::size_t capacity = q.capacity();
    EXPECT_EQ(capacity, MidiQueue::kCapacity);
    for (std::size_t i = 0; i < capacity; ++i)
        ASSERT_TRUE(q.add(msg(static_cast<int>(i), 1)));
    // A full queue refuses an early offset just as it refuses a late one; nothing already waiting
    // is pushed out.
    EXPECT_FALSE(q.add(msg(5, 2)));
    EXPECT_FALSE(q.add(msg(1 << 20, 3)));
    EXPECT_EQ(q.dropped(), 2u);
    EXPECT_EQ(q.capacity(), capacity); // never grows
    EXPECT_EQ(q.unread(), capacity);
}

TEST(MidiQueue, FullStoreReusesTakenSlots) {
    MidiQueue q;
    for (std::size_t i = 0; i < q.capacity(); ++i)
        q.add(msg(0, 1));
    for (int i = 0; i < 10; ++i)
        q.takeDue(0);
    EXPECT_TRUE(q.add(msg(0, 2)));
    EXPECT_EQ(q.dropped(), 0u);
    // Ten taken and one added leaves capacity - 10 + 1, and no flush was needed to free the slots.
    EXPECT_EQ(q.unread(), q.capacity() - 9);
    EXPECT_EQ(q.unreadAt(q.unread() - 1).data1, 2);
}

} // namespace
