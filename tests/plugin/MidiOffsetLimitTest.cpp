#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "MidiQueue.h"
#include "ParameterIds.h"
#include "PluginRig.h"

namespace {

// Found by the plug-in fuzzer: a message waiting with a very low offset
// (queued in Host Sync while the transport stands, or sent with an absurd
// offset) overflowed the offset arithmetic at the end of a block.
TEST(MidiOffsetLimit, FlushStopsAtTheLowestOffsetAndStillDeliversAtFrameZero) {
    MidiQueue q;
    q.add(MidiMessage{INT_MIN + 10, 0x90, 1, 1});
    q.add(MidiMessage{INT_MAX, 0x90, 2, 1});
    q.flush(64);
    ASSERT_EQ(q.unread(), 2u);
    EXPECT_EQ(q.unreadAt(0).offset, INT_MIN);
    EXPECT_EQ(q.unreadAt(1).offset, INT_MAX - 64);
    q.flush(64);
    EXPECT_EQ(q.unreadAt(0).offset, INT_MIN);
    const MidiMessage* due = q.takeDue(0);
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(due->data1, 1);
    EXPECT_EQ(q.takeDue(0), nullptr);
}

TEST(MidiOffsetLimit, ANegativeBlockLengthMovesNothing) {
    MidiQueue q;
    q.add(MidiMessage{INT_MAX, 0x90, 1, 1});
    q.flush(-64);
    EXPECT_EQ(q.unreadAt(0).offset, INT_MAX);
}

// The same through the instrument: a message with an offset far in the past
// is due at once, in Host Sync with the transport stopped too.
TEST(MidiOffsetLimit, NoteFarInThePastIsTakenAtOnceInStoppedHostSync) {
    PluginRig rig;
    rig.set(param::kHostSync, 1.0);
    rig.midi(INT_MIN + 100, 0x90, 60, 100);
    rig.block(64);
    EXPECT_EQ(rig.plugin.midiQueue().unread(), 0u);
    EXPECT_EQ(rig.plugin.sequencer().currentPattern, 12);
}

} // namespace
