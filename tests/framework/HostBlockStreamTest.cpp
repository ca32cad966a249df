/*
 * Checks how host calls of arbitrary length are turned into the plug-in's fixed blocks of 64
 * frames. A plug-in that outputs a running frame count and logs what each block received is fed
 * through Fixture::call(), and the tests compare its log and the collected output with positions
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HostBlockStream.h"
#include "IPlugAPP.h"

namespace {

// Writes each block's stream frame numbers as its output and records the
// transport and the MIDI offsets each block was given.
class FrameCountingPlugin : public IPlugAPP {
public:
    FrameCountingPlugin() : IPlugAPP(PluginConfig{}) {}
    void blockCallback(double**, double** outputs, int frameCount) override {
        // One entry per block, so an index into positions or running is a block number.
        positions.push_back(timeInfo().samplePosition);
        running.push_back(timeInfo().transportRunning);
        // The count runs on across blocks, so a lost, repeated or reordered block shows up as a
        // wrong number in the output.
        for (int i = 0; i < frameCount; ++i)
            outputs[0][i] = outputs[1][i] = static_cast<double>(rendered++);
    }
    void midiCallback(const MidiMessage& m) override {
        // The number of blocks begun so far is the index of the next one, so this is right when a
        // block's MIDI arrives before its blockCallback().
        midi.push_back({static_cast<int64_t>(positions.size()), m.offset, m.data1});
    }
    struct Received {
        int64_t block;
        int32_t offset;
        int key;
    };
    std::vector<double> positions;
    std::vector<bool> running;
    std::vector<Received> midi;
    int64_t rendered = 0;
};

// The member order matters: the driver is built on the plug-in and the stream on the driver, and
// they are destroyed in reverse.
struct Fixture {
    FrameCountingPlugin plugin;
    HostDriver driver{plugin};
    HostBlockStream stream{driver};
    std::vector<float> left;
    Fixture() { driver.prepare(48000.0); }
    // A null time stands for a host that reports no transport. Only the left channel is kept, as
    // the plug-in writes the same numbers to both.
    void call(int frames, const HostTimeInfo* time, std::vector<TimedHostEvent> events = {}) {
        std::vector<float> l(static_cast<std::size_t>(frames)), r(l.size());
        stream.process(events.data(), static_cast<int>(events.size()), time, l.data(), r.data(),
                       frames, [](int, double) {});
        left.insert(left.end(), l.begin(), l.end());
    }
};

TEST(HostBlockStream, OutputIsTheBlockStreamOneBlockLateForAnyCallLengths) {
    Fixture f;
    // Lengths below, at, just above and far above a block. They add up to 4496, which is 16 more
    // than a multiple of 64, so each round meets the block boundaries at a different phase.
    const int sizes[] = {1, 63, 64, 65, 4096, 7, 200};
    for (int round = 0; round < 3; ++round)
        for (const int n : sizes)
            f.call(n, nullptr);
    // The first 64 frames are silence, then frame 100 holds 36. The total of 13488 frames is small
    // enough for a float to hold each number exactly.
    for (std::size_t j = 0; j < f.left.size(); ++j)
        ASSERT_EQ(f.left[j], j < 64 ? 0.0f : static_cast<float>(j - 64)) << "frame " << j;
}

TEST(HostBlockStream, MidiReachesTheBlockHoldingItsFrameAtItsOffset) {
    Fixture f;
    f.call(10, nullptr, {TimedHostEvent::midiMessage(3, 0x90, 1, 100)}); // stream frame 3
    f.call(1, nullptr, {TimedHostEvent::midiMessage(0, 0x90, 2, 100)});  // frame 10
    f.call(100, nullptr,
           {TimedHostEvent::midiMessage(60, 0x90, 3, 100),    // frame 71: block 1, offset 7
            TimedHostEvent::midiMessage(20, 0x90, 4, 100),    // before the previous: kept after it
            TimedHostEvent::midiMessage(500, 0x90, 5, 100)}); // past the call: its last frame, 110
    // The calls so far end at frame 111, inside block 1, so more frames are needed to complete it
    // and deliver its events.
    f.call(200, nullptr);
    ASSERT_EQ(f.plugin.midi.size(), 5u);
    // Block, offset and key. The third call starts at frame 11, so its last frame is 11 + 99 =
    // 110, which is offset 46 in block 1.
    const int64_t expected[][3] = {{0, 3, 1}, {0, 10, 2}, {1, 7, 3}, {1, 7, 4}, {1, 46, 5}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(f.plugin.midi[i].block, expected[i][0]) << i;
        EXPECT_EQ(f.plugin.midi[i].offset, expected[i][1]) << i;
        EXPECT_EQ(f.plugin.midi[i].key, expected[i][2]) << i;
    }
}

TEST(HostBlockStream, EachBlockGetsTheTransportAtItsFirstFrame) {
    struct Case {
        const char* what;
        double reportOffset; // added to the true position of each call's report
        double jumpAtCall3;  // added from the third call on
        bool rolling;
        std::vector<double> blockPositions; // blocks 0..4
    };
    const std::vector<Case> cases = {
        {"exact", 0.0, 0.0, true, {1000, 1064, 1128, 1192, 1256}},
        {"a fraction off stays on the count", 0.4, 0.0, true, {1000, 1064, 1128, 1192, 1256}},
        {"a whole frame off stays on the count", -1.0, 0.0, true, {999, 1063, 1127, 1191, 1255}},
        // Blocks 2 and 3 start before the third call (frame 200): the second
        // call's report holds for them.
        {"a jump is taken", 0.0, 5000.0, true, {1000, 1064, 1128, 1192, 1256 + 5000}},
        {"stopped holds the position", 0.0, 0.0, false, {1000, 1000, 1000, 1000, 1000}},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Calls of 100 frames; the report of call k says where the transport is.
        for (int k = 0; k < 5; ++k) {
            HostTimeInfo time;
            time.tempo = 100.0;
            time.transportRunning = c.rolling;
            // Only odd calls carry the report offset, so reports alternate between exact and
            // slightly off, and the count must not follow them.
            const double offset = (k % 2 ? c.reportOffset : 0.0) + (k >= 2 ? c.jumpAtCall3 : 0.0);
            // Block 2 starts at frame 128, 28 frames into the second call, so 1100 + 28 gives
            // 1128. With the jump, the third call reports 6200 and block 4 at frame 256 gets 6256.
            time.samplePosition = 1000.0 + (c.rolling ? 100.0 * k : 0.0) + offset;
            // Starts the count at 999, so the second call's 1099 agrees with it and the third
            // call's 1200 is one frame ahead of it.
            if (k == 0 && c.reportOffset < 0.0) time.samplePosition = 999.0;
            f.call(100, &time);
        }
        ASSERT_GE(f.plugin.positions.size(), 5u) << c.what;
        for (std::size_t b = 0; b < 5; ++b)
            EXPECT_EQ(f.plugin.positions[b], c.blockPositions[b]) << c.what << ", block " << b;
    }
}

// With no report at all, a negative position marks it as unknown and the transport counts as
// stopped.
TEST(HostBlockStream, WithoutReportsTheBlocksHaveNoPosition) {
    Fixture f;
    f.call(500, nullptr);
    for (std::size_t b = 0; b < f.plugin.positions.size(); ++b) {
        EXPECT_LT(f.plugin.positions[b], 0.0);
        EXPECT_FALSE(f.plugin.running[b]);
    }
}

} // namespace
