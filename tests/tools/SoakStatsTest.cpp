#include <gtest/gtest.h>

#include "BlockTimes.h"

namespace {

// Block times 1..1000 us in an order that puts the slow blocks last, as a
// denormal slow-down would.
TEST(BlockTimes, PercentilesAndTenthsOfARun) {
    BlockTimes times;
    for (int i = 1; i <= 1000; ++i)
        times.add(i * 1000);
    const BlockTimes::Summary s = times.summarize();
    EXPECT_EQ(s.blocks, 1000u);
    EXPECT_DOUBLE_EQ(s.median, 500.0);        // rank 500 of 1000
    EXPECT_DOUBLE_EQ(s.percentile999, 999.0); // rank 999: one block in a thousand is slower
    EXPECT_DOUBLE_EQ(s.maximum, 1000.0);
    ASSERT_EQ(s.tenthMedians.size(), 10u);
    EXPECT_DOUBLE_EQ(s.firstTenthMedian, 50.0);
    EXPECT_DOUBLE_EQ(s.lastTenthMedian, 950.0);
    for (size_t t = 1; t < s.tenthMedians.size(); ++t)
        EXPECT_GT(s.tenthMedians[t], s.tenthMedians[t - 1]);
}

TEST(BlockTimes, OneOutlierMovesOnlyTheMaximum) {
    BlockTimes times;
    for (int i = 0; i < 5000; ++i)
        times.add(i == 2500 ? 9000000 : 8000);
    const BlockTimes::Summary s = times.summarize();
    EXPECT_DOUBLE_EQ(s.median, 8.0);
    EXPECT_DOUBLE_EQ(s.percentile999, 8.0);
    EXPECT_DOUBLE_EQ(s.maximum, 9000.0);
}

TEST(BlockTimes, EmptyAndTinyRuns) {
    EXPECT_EQ(BlockTimes().summarize().blocks, 0u);
    BlockTimes three;
    for (int v : {3000, 1000, 2000})
        three.add(v);
    const BlockTimes::Summary s = three.summarize();
    EXPECT_DOUBLE_EQ(s.median, 2.0);
    EXPECT_DOUBLE_EQ(s.percentile999, 3.0);
    EXPECT_EQ(s.tenthMedians.size(), 10u); // tenths without a block read 0
}

} // namespace
