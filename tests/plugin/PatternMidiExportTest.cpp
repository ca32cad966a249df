#include <gtest/gtest.h>

#include "PatternMidiExport.h"

namespace {

// The internal clock chains patterns 0..loopSize-1; an export starts at the
// current pattern when the chain holds it.
TEST(PatternMidiExport, ChainOrderFollowsTheClock) {
    struct Case {
        int current;
        int loopSize;
        std::vector<int> order;
    };
    const Case cases[] = {
        {0, 1, {0}},
        {17, 1, {17}},
        {1, 3, {1, 2, 0}},
        {0, 3, {0, 1, 2}},
        {14, 3, {0, 1, 2}},
        {5, 0, {5}},
        {23, 24, {23, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(midi_export::chainOrder(c.current, c.loopSize), c.order)
            << c.current << " " << c.loopSize;
}

} // namespace
